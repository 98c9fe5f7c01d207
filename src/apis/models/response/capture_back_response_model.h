#pragma once

#include "base_response_model.h"

namespace ekyc {

// What the backend read from the back of the ID card.
struct CaptureBackResponseData : json_fields::JsonRecord<CaptureBackResponseData> {
  QString issueDate;
  QString issueLoc;
  QString type;

  static auto fields() {
    using namespace json_fields;
    using R = CaptureBackResponseData;
    return std::tuple{text("issueDate", &R::issueDate), text("issueLoc", &R::issueLoc), text("type", &R::type)};
  }
};

using CaptureBackResponseModel = EnvelopedResponse<CaptureBackResponseData>;

// Reply of the liveness video upload; the flow reads its envelope only.
struct CaptureLivenessResponseData : json_fields::JsonRecord<CaptureLivenessResponseData> {
  QString issueDate;
  QString issueLoc;

  static auto fields() {
    using namespace json_fields;
    using R = CaptureLivenessResponseData;
    return std::tuple{text("issueDate", &R::issueDate), text("issueLoc", &R::issueLoc)};
  }
};

using CaptureLivenessResponseModel = EnvelopedResponse<CaptureLivenessResponseData>;

}  // namespace ekyc
