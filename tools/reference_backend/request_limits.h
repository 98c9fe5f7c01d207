#pragma once

#include "backend_config.h"
#include "token_service.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

namespace ekyc::backend {

// The largest body a path takes: a few KiB of JSON, the card pictures and the video their own
// size (and the multipart framing around it).
std::size_t bodyLimitFor(const BackendConfig& config, std::string_view path);

struct EarlyRefusal {
  int httpStatus;
  std::string code;
  std::string message;
};

// Checked when the headers are in and before the body is read: a body longer than the path
// takes (by its Content-Length), a body without a Content-Length, or an upload without a valid
// token is refused before any of it is kept.
std::optional<EarlyRefusal> refuseBeforeTheBody(const BackendConfig& config, const TokenService& tokens,
                                                const httplib::Request& request,
                                                std::chrono::system_clock::time_point now);

// How long a client may take to send a body of that size: the header time and then at least
// 64 KiB a second, a slow mobile link.
std::chrono::milliseconds bodyTimeFor(std::size_t bytes);

}  // namespace ekyc::backend
