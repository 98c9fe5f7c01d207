#pragma once

#include "backend_context.h"
#include "exchange.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace ekyc::backend {

enum class Access { Public, Private, Admin };
// Whether a private POST refuses a lead whose account is open, or its handler answers it.
enum class OpenedLead { Refused, Answered };

inline constexpr const char* kInvalidTokenMessage = "Thông tin xác thực không hợp lệ, vui lòng đăng ký lại.";

struct TokenRefusal {
  const char* code;
  const char* message;
};
// Why the request's bearer token is refused ("AUTH-01" to "AUTH-03"), or nothing when its
// signature and lifetime hold; `verified` then names the lead.
std::optional<TokenRefusal> bearerTokenRefusal(const TokenService& tokens, const httplib::Request& request,
                                               std::chrono::system_clock::time_point now,
                                               TokenService::Verified* verified);
using RouteHandler = std::function<void(Exchange&)>;

// Registers handlers for a path given without its leading slash. Each path is also served with
// a doubled slash, as the client sends the confirmation paths. Private paths need a valid
// bearer token naming a known lead, and a private POST (every one of them writes) is refused
// once that lead's account is open, unless the route answers such a lead itself; admin paths
// answer loopback peers only.
class Router {
 public:
  Router(httplib::Server& server, BackendContext& context);

  void get(const std::string& path, Access access, RouteHandler handler);
  void post(const std::string& path, Access access, RouteHandler handler, OpenedLead opened = OpenedLead::Refused);

  BackendContext& context() { return context_; }

 private:
  std::function<void(const httplib::Request&, httplib::Response&)> wrap(Access access, bool refusesOpened,
                                                                        RouteHandler handler);

  httplib::Server& server_;
  BackendContext& context_;
};

// The route groups, one file each.
void addRegistrationRoutes(Router& router);
void addAccountNumberRoutes(Router& router);
void addDocumentRoutes(Router& router);
void addLeadInfoRoutes(Router& router);
void addStepFourRoutes(Router& router);
void addFinalConfirmationRoutes(Router& router);
void addPageRoutes(Router& router);
void addAdminRoutes(Router& router);

}  // namespace ekyc::backend
