// libFuzzer over the reading of backend replies: the envelope and every reply record, from
// the same bytes. A reply that cannot be read must end in ApiError(Decode); anything else
// escaping (another exception, a crash, a sanitizer report) is a fault.
#include "apis/api_error.h"
#include "apis/models/response/base_response_model.h"
#include "apis/models/response/capture_back_response_model.h"
#include "apis/models/response/capture_front_response_model.h"
#include "apis/models/response/card_info_response_model.h"
#include "apis/models/response/dao_response_model.h"
#include "apis/models/response/finish_response_model.h"
#include "apis/models/response/lead_info_response_model.h"
#include "apis/models/response/lead_info_response_model_41.h"
#include "apis/models/response/province_response_model.h"
#include "apis/models/response/search_special_account_response_model.h"
#include "apis/models/response/select_account_response_model.h"
#include "apis/models/response/step_one_confirm_otp_response_model.h"
#include "apis/models/response/step_one_response_model.h"
#include "apis/reply_decoding.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class Record>
void decodeAs(const ekyc::ApiReply& reply) {
  try {
    (void)ekyc::decodeReply<Record>(reply);
  } catch (const ekyc::ApiError& error) {
    if (error.kind() != ekyc::ApiError::Kind::Decode) throw;
  }
}

template <class... Records>
void decodeAsEach(const ekyc::ApiReply& reply) {
  (decodeAs<Records>(reply), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ekyc::ApiReply reply{200, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))};
  decodeAsEach<ekyc::BaseResponseModel, ekyc::StepOneResponseModel, ekyc::StepOneConfirmOTPResponseModel,
               ekyc::SearchSpecialAccountResponseModel, ekyc::SelectAccountResponseModel,
               ekyc::CaptureFrontResponseModel, ekyc::CaptureBackResponseModel, ekyc::CaptureLivenessResponseModel,
               ekyc::LeadInfoResponseModel41, ekyc::LeadInfoResponseModel, ekyc::ProvinceResponseModel,
               ekyc::CardInfoResponseModel, ekyc::DAOResponseModel, ekyc::FinishResponseModel>(reply);
  return 0;
}
