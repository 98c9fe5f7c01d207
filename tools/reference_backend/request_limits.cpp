#include "request_limits.h"

#include "router.h"

#include <httplib.h>

#include <charconv>

namespace ekyc::backend {

namespace {

constexpr std::size_t kMultipartFraming = 64 * 1024;
constexpr std::size_t kSlowestBytesPerSecond = 64 * 1024;
constexpr std::chrono::milliseconds kBodyStartTime{10000};

std::string_view withoutLeadingSlashes(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

bool isUpload(std::string_view path) { return path.starts_with("user-api/lead-auth/private/api/pid/"); }

}  // namespace

std::size_t bodyLimitFor(const BackendConfig& config, std::string_view path) {
  path = withoutLeadingSlashes(path);
  if (path == "user-api/lead-auth/private/api/pid/front" || path == "user-api/lead-auth/private/api/pid/back") {
    return config.maxImageBytes + kMultipartFraming;
  }
  if (path == "user-api/lead-auth/private/api/pid/liveness") return config.maxVideoBytes + kMultipartFraming;
  return config.maxJsonBodyBytes;
}

std::optional<EarlyRefusal> refuseBeforeTheBody(const BackendConfig& config, const TokenService& tokens,
                                                const httplib::Request& request,
                                                std::chrono::system_clock::time_point now) {
  const bool hasLength = request.has_header("Content-Length");
  if (!hasLength) {
    if (request.has_header("Transfer-Encoding")) {
      return EarlyRefusal{411, "REQ-411", "Yêu cầu cần khai báo Content-Length"};
    }
    return std::nullopt;
  }
  const auto text = request.get_header_value("Content-Length");
  std::size_t declared = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), declared);
  if (error != std::errc() || end != text.data() + text.size()) {
    return EarlyRefusal{400, "REQ-400", "Content-Length không hợp lệ"};
  }
  if (declared > bodyLimitFor(config, request.path)) {
    return EarlyRefusal{413, "REQ-413", "Dữ liệu gửi lên vượt quá kích thước cho phép"};
  }
  // A large body is taken only from the applicant it belongs to.
  if (declared > config.maxJsonBodyBytes && isUpload(withoutLeadingSlashes(request.path))) {
    TokenService::Verified verified;
    if (const auto refusal = bearerTokenRefusal(tokens, request, now, &verified)) {
      return EarlyRefusal{401, refusal->code, refusal->message};
    }
  }
  return std::nullopt;
}

std::chrono::milliseconds bodyTimeFor(std::size_t bytes) {
  return kBodyStartTime + std::chrono::milliseconds(bytes * 1000 / kSlowestBytesPerSecond);
}

}  // namespace ekyc::backend
