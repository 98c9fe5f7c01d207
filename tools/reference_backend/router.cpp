#include "router.h"

#include "connection_guard.h"
#include "envelope.h"
#include "lead_progress.h"

#include <httplib.h>

#include <string_view>

namespace ekyc::backend {

namespace {

// The library routes by regular expression: the path is made a literal one, with one or two
// leading slashes. Matching a literal takes at most as many steps as the pattern is long.
std::string pathPattern(const std::string& path) {
  static constexpr std::string_view kSpecial = R"(.^$|()[]{}*+?\)";
  std::string pattern = "/{1,2}";
  for (const char c : path) {
    if (kSpecial.find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

bool isLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

bool authorise(BackendContext& context, Exchange& exchange) {
  TokenService::Verified verified;
  if (const auto refusal = bearerTokenRefusal(context.tokens, exchange.request, exchange.now, &verified)) {
    exchange.send(exchange.envelope(kFail, refusal->code, refusal->message), 401);
    return false;
  }
  auto reject = [&](const char* code, const char* message) {
    exchange.send(exchange.envelope(kFail, code, message), 401);
    return false;
  };
  exchange.lead = context.storage.leadById(verified.leadId);
  // A lead started again under a new phone no longer answers the tokens of the old one.
  if (exchange.lead && exchange.lead->tokenEpoch != verified.epoch) exchange.lead.reset();
  if (!exchange.lead) return reject("AUTH-02", kInvalidTokenMessage);
  return true;
}

}  // namespace

std::optional<TokenRefusal> bearerTokenRefusal(const TokenService& tokens, const httplib::Request& request,
                                               std::chrono::system_clock::time_point now,
                                               TokenService::Verified* verified) {
  static constexpr std::string_view kBearer = "Bearer ";
  const auto header = request.get_header_value("Authorization");
  if (header.rfind(kBearer, 0) != 0 || header.size() == kBearer.size()) {
    return TokenRefusal{"AUTH-01", "Thiếu thông tin xác thực, vui lòng đăng ký lại."};
  }
  *verified = tokens.verify(std::string_view(header).substr(kBearer.size()), now);
  if (verified->check == TokenService::Check::Expired) {
    return TokenRefusal{"AUTH-03", "Phiên làm việc đã hết hạn, vui lòng đăng ký lại."};
  }
  if (verified->check != TokenService::Check::Valid) return TokenRefusal{"AUTH-02", kInvalidTokenMessage};
  return std::nullopt;
}

Router::Router(httplib::Server& server, BackendContext& context) : server_(server), context_(context) {}

void Router::get(const std::string& path, Access access, RouteHandler handler) {
  server_.Get(pathPattern(path), wrap(access, false, std::move(handler)));
}

void Router::post(const std::string& path, Access access, RouteHandler handler, OpenedLead opened) {
  server_.Post(pathPattern(path), wrap(access, opened == OpenedLead::Refused, std::move(handler)));
}

std::function<void(const httplib::Request&, httplib::Response&)> Router::wrap(Access access, bool refusesOpened,
                                                                             RouteHandler handler) {
  // The router is gone once the routes are registered: handlers keep the context only.
  return [&context = context_, access, refusesOpened, handler = std::move(handler)](const httplib::Request& req,
                                                                                     httplib::Response& res) {
    // The body is in: the handler itself has no time limit (some scenarios make it wait).
    GuardedTaskQueue::handlerRuns();
    Exchange exchange(req, res, context.config.clock());
    try {
      std::unique_lock lock(context.stateMutex);
      exchange.sharedLock = &lock;
      if (access == Access::Private && !authorise(context, exchange)) return;
      if (access == Access::Private && refusesOpened) requireOpenLead(exchange.currentLead());
      if (access == Access::Admin && !isLoopback(req.remote_addr)) {
        exchange.send(exchange.envelope(kFail, "ADM-403", "Chỉ phục vụ từ máy cục bộ"), 403);
        return;
      }
      handler(exchange);
    } catch (const ReplyError& e) {
      exchange.failure(e.code, e.message, e.data, e.httpStatus);
    } catch (const std::exception& e) {
      context.logger.write(Logger::kError, "request=" + exchange.requestId() + " " + e.what());
      exchange.send(exchange.envelope(kFail, "SYS-01", kGenericErrorMessage), 500);
    }
  };
}

}  // namespace ekyc::backend
