/*
 * Holds the last reply of the flow and turns it into the text for the host. The reply is read like
 * the other enveloped ones, and toJsonString then writes it back from the members, so keys that
 * fields() does not list are dropped on the way.
 */
#pragma once

#include "base_response_model.h"

namespace ekyc {

// The opened account, as the final OTP confirmation reports it.
struct FinishResponseData : json_fields::JsonRecord<FinishResponseData> {
  // This code, message and status describe the data record; isSuccess() and isFail() look at the
  // envelope's status, not at the one here.
  QString code;
  QString message;
  QString status;
  QString cif;
  QString accountNumber;
  QString debitCardNumber;
  QString dovUserName;
  QString dovReason;
  QString fee;
  QString registerFATCAStatus;
  QString updateCifStatus;
  QString dovStatus;
  QString van;
  QString holdStatus;
  QString timeOfHolding;
  QString accountNumberTransactionId;
  QString sessionId;
  QString fullName;
  QString cardName;
  QString addressBranch;
  QString addressReceiveCard;

  // Also fixes the key order inside the encoded "data" text given to the host. An entry missing
  // from the reply reaches the host as "".
  static auto fields() {
    using namespace json_fields;
    using R = FinishResponseData;
    return std::tuple{text("code", &R::code),
                      text("message", &R::message),
                      text("status", &R::status),
                      text("cif", &R::cif),
                      text("accountNumber", &R::accountNumber),
                      text("debitCardNumber", &R::debitCardNumber),
                      text("dovUserName", &R::dovUserName),
                      text("dovReason", &R::dovReason),
                      text("fee", &R::fee),
                      text("registerFATCAStatus", &R::registerFATCAStatus),
                      text("updateCifStatus", &R::updateCifStatus),
                      text("dovStatus", &R::dovStatus),
                      text("van", &R::van),
                      text("holdStatus", &R::holdStatus),
                      text("timeOfHolding", &R::timeOfHolding),
                      text("accountNumberTransactionId", &R::accountNumberTransactionId),
                      text("sessionId", &R::sessionId),
                      text("fullName", &R::fullName),
                      text("cardName", &R::cardName),
                      text("addressBranch", &R::addressBranch),
                      text("addressReceiveCard", &R::addressReceiveCard)};
  }
};

// Derives from the enveloped reply instead of being an alias for it, so that it can carry
// toJsonString.
struct FinishResponseModel : EnvelopedResponse<FinishResponseData> {
  // The inherited fromJson returns the base type, so it is hidden by one that wraps the result.
  // The braces initialise the base part of an aggregate; a constructor added to this struct would
  // stop that from compiling unless it accepts the base.
  static FinishResponseModel fromJson(const json_fields::Json& json) { return {EnvelopedResponse::fromJson(json)}; }

  // The text handed to the host on success: the envelope with "data" as a JSON text
  // (the data object encoded once more), as the host expects it.
  QString toJsonString() const;
};

}  // namespace ekyc
