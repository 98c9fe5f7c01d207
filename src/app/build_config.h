#pragma once

// Values fixed when the module is built (set through CMake cache variables).
namespace ekyc::build_config {

inline constexpr const char* kModuleVersion = EKYC_MODULE_VERSION;
// Shown in the banner when the host sends no usable logo address.
inline constexpr const char* kDefaultLogoUrl = EKYC_DEFAULT_LOGO_URL;
// Support hotline named in the existing-customer dialog.
inline constexpr const char* kSupportHotline = EKYC_SUPPORT_HOTLINE;
// Download page of the bank's online-banking app.
inline constexpr const char* kAppDownloadUrl = EKYC_APP_DOWNLOAD_URL;
// The bank's general transaction terms, opened from the step 3 introduction.
inline constexpr const char* kTermsUrl = EKYC_TERMS_URL;
// Folder whose "models/" the verification library reads its models from, in place.
inline constexpr const char* kModelAssetRoot = EKYC_MODEL_ASSET_ROOT;
// Backend base addresses per environment, each ending with "/".
inline constexpr const char* kApiBaseUrlProd = EKYC_API_BASE_URL_PROD;
inline constexpr const char* kApiBaseUrlPilot = EKYC_API_BASE_URL_PILOT;
inline constexpr const char* kApiBaseUrlDev = EKYC_API_BASE_URL_DEV;
// The three documents of general conditions linked from the terms confirmation.
inline constexpr const char* kTermsAccountUrl = EKYC_TERMS_ACCOUNT_URL;
inline constexpr const char* kTermsDebitCardUrl = EKYC_TERMS_DEBIT_CARD_URL;
inline constexpr const char* kTermsEBankingUrl = EKYC_TERMS_E_BANKING_URL;
// A backend request during which no byte moves either way for this long fails as a transport
// error (a slow upload that keeps moving goes on).
inline constexpr int kRequestTimeoutMs = EKYC_REQUEST_TIMEOUT_MS;
// Time to set up the connection (TCP and TLS).
inline constexpr int kConnectTimeoutMs = EKYC_CONNECT_TIMEOUT_MS;
// No request lasts longer than this, moving or not.
inline constexpr int kRequestTotalLimitMs = EKYC_REQUEST_TOTAL_LIMIT_MS;
// A reply body above this fails the request as a transport error; it is never held whole.
inline constexpr long long kMaxReplyBytes = EKYC_MAX_REPLY_BYTES;
// How many characters of a body a log line shows (with the body's full size in bytes after it).
inline constexpr int kLoggedBodyBytes = EKYC_LOGGED_BODY_BYTES;

}  // namespace ekyc::build_config
