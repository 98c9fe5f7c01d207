#include "reference_backend.h"

#include "backend_context.h"
#include "connection_guard.h"
#include "connection_drop.h"
#include "crypto.h"
#include "envelope.h"
#include "lead_expiry.h"
#include "private_files.h"
#include "request_limits.h"
#include "router.h"
#include "uploads.h"

#include <httplib.h>

#include <malloc.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace ekyc::backend {

namespace {

constexpr const char* kScenarioHeader = "X-Scenario";
constexpr const char* kOmitHeader = "X-Scenario-Omit";
constexpr std::size_t kMultipartOverhead = 1024 * 1024;

std::string errorCodeFor(int status) {
  switch (status) {
    case 400: return "REQ-400";
    case 404: return "REQ-404";
    case 411: return "REQ-411";
    case 413: return "REQ-413";
    default: return "SYS-" + std::to_string(status);
  }
}

std::string errorMessageFor(int status) {
  switch (status) {
    case 400: return "Yêu cầu không hợp lệ";
    case 404: return "Không tìm thấy đường dẫn yêu cầu";
    case 411: return "Yêu cầu cần khai báo Content-Length";
    case 413: return "Dữ liệu gửi lên vượt quá kích thước cho phép";
    default: return kGenericErrorMessage;
  }
}

// HTTPS when the configuration names a certificate and key, plain HTTP otherwise.
std::unique_ptr<httplib::Server> makeServer(const BackendConfig& config) {
  if (config.tlsCertFile.empty()) return std::make_unique<httplib::Server>();
  auto server =
      std::make_unique<httplib::SSLServer>(config.tlsCertFile.string().c_str(), config.tlsKeyFile.string().c_str());
  if (!server->is_valid()) {
    throw std::runtime_error("cannot serve HTTPS with " + config.tlsCertFile.string() + " and " +
                             config.tlsKeyFile.string());
  }
  return server;
}

}  // namespace

struct BackendParts {
  std::unique_ptr<httplib::Server> serverOwner;
  explicit BackendParts(const BackendConfig& config)
      : serverOwner(makeServer(config)),
        logger(config.logPath, config.logToStderr),
        storage(config.databasePath),
        tokenKey(loadOrCreateTokenKey(config.tokenKey, config.tokenKeyFile)),
        tokens(tokenKey, config.tokenTtl),
        otp(storage, logger, hmacSha256(tokenKey, "otp-hash"),
            OtpSettings{config.otpTtl, config.otpMaxAttempts, config.developmentMode, config.fixedOtp,
                        config.otpIssueLimit, config.otpIssueWindow}),
        data(ReferenceData::load(config.dataDir, config.cardsOnOffer)),
        scenarios(config.scenarios),
        budget(config.maxStateBytes, config.stateDir / "uploads",
               {config.databasePath, config.databasePath.string() + "-wal", config.logPath,
                config.logPath.string() + ".1"}),
        context{config,
                logger,
                storage,
                tokens,
                otp,
                data,
                catalogue,
                scenarios,
                hmacSha256(tokenKey, "answer-sealing"),
                config.stateDir / "uploads",
                budget,
                {}} {}

  Logger logger;
  Storage storage;
  std::string tokenKey;
  TokenService tokens;
  OtpService otp;
  ReferenceData data;
  NumberCatalogue catalogue;
  ScenarioControls scenarios;
  StateBudget budget;
  BackendContext context;
  LeadExpiry expiry{context};
  httplib::Server& server = *serverOwner;
  int listeningSocket = -1;  // set while binding
};

ReferenceBackend::ReferenceBackend(BackendConfig config) : config_(std::move(config)) {
  if (const auto error = finaliseConfig(config_); !error.empty()) throw std::invalid_argument(error);
  // A peer that goes away mid-reply must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Request bodies of megabytes come and go: a fixed threshold keeps each in its own mapping,
  // returned when freed, where glibc's sliding one would keep them in the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  makePrivateDirectory(config_.stateDir);
  makePrivateDirectory(config_.stateDir / "uploads");
  // SQLite gives its journal files the database file's permissions.
  makePrivateFile(config_.databasePath);
  makePrivateFile(config_.logPath);
  removeStagedLeftovers(config_.stateDir / "uploads");
  parts_ = std::make_unique<BackendParts>(config_);
  installHandlers();
}

ReferenceBackend::~ReferenceBackend() { stop(); }

ScenarioControls& ReferenceBackend::scenarios() { return parts_->scenarios; }

int ReferenceBackend::expireOldLeads() { return parts_->expiry.expireNow(); }

void ReferenceBackend::installHandlers() {
  auto& server = parts_->server;
  auto& ctx = parts_->context;
  server.set_payload_max_length(std::max(config_.maxImageBytes, config_.maxVideoBytes) + kMultipartOverhead);
  server.set_keep_alive_timeout(2);
  // Each wait for the peer is limited, and each request as a whole (GuardedTaskQueue); slow
  // clients hold a worker each for that long at most, and there are enough workers.
  server.set_read_timeout(config_.ioTimeout);
  server.set_write_timeout(config_.ioTimeout);
  server.new_task_queue = [this] {
    return new GuardedTaskQueue(port_, GuardedTaskQueue::Limits{static_cast<std::size_t>(config_.workers),
                                                                config_.requestHeaderTime,
                                                                std::chrono::seconds(2)});
  };
  // The library listens with a fixed backlog of 5; bind() widens it on the socket seen here.
  server.set_socket_options([parts = parts_.get()](socket_t sock) {
    httplib::default_socket_options(sock);
    parts->listeningSocket = sock;
  });

  server.set_pre_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
    const auto requestId = randomHex(8);
    res.set_header(kRequestIdHeader, requestId);
    // The query is left out: it can carry a token.
    ctx.logger.write(Logger::kRequest, "id=" + requestId + " " + req.method + " " + req.path + " from=" +
                                           req.remote_addr);
    // The headers are in, the body is not read yet.
    if (const auto refusal = refuseBeforeTheBody(ctx.config, ctx.tokens, req, ctx.config.clock())) {
      writeJson(res, refusal->httpStatus,
                makeEnvelope(kFail, refusal->code, refusal->message, req.path, requestId));
      res.set_header("Connection", "close");
      GuardedTaskQueue::closeAfterReply();
      return httplib::Server::HandlerResponse::Handled;
    }
    GuardedTaskQueue::bodyDeadline(std::chrono::steady_clock::now() +
                                   bodyTimeFor(bodyLimitFor(ctx.config, req.path)));
    if (req.path.rfind("/__admin/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    const auto rule = ctx.scenarios.take(req.path);
    if (!rule) return httplib::Server::HandlerResponse::Unhandled;
    ctx.logger.write(Logger::kScenario, "id=" + requestId + " " + scenarioRuleToJson(*rule).dump());
    if (rule->delay.count() > 0) std::this_thread::sleep_for(rule->delay);
    res.set_header(kScenarioHeader, "1");
    const auto statusOr = [&](int fallback) { return rule->status != 0 ? rule->status : fallback; };
    switch (rule->action) {
      case ScenarioAction::Delay:
        return httplib::Server::HandlerResponse::Unhandled;
      case ScenarioAction::Omit:
        // The route answers as usual; the member goes when the reply is written.
        res.set_header(kOmitHeader, rule->member);
        return httplib::Server::HandlerResponse::Unhandled;
      case ScenarioAction::Fail: {
        auto body = makeEnvelope(kFail, "SCN-01",
                                 rule->message.empty() ? "Hệ thống đang bận, vui lòng thử lại sau." : rule->message,
                                 req.path, requestId);
        body["data"] = nlohmann::ordered_json::object();
        writeJson(res, statusOr(200), body);
        break;
      }
      case ScenarioAction::Http500:
        writeJson(res, statusOr(500), makeEnvelope(kFail, "SCN-500", kGenericErrorMessage, req.path, requestId));
        break;
      case ScenarioAction::Html:
        res.status = statusOr(500);
        res.set_content("<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server "
                        "Error</h1></body></html>",
                        "text/html");
        break;
      case ScenarioAction::Empty:
        res.status = statusOr(200);
        res.set_content("", "application/json");
        break;
      case ScenarioAction::Drop:
        if (!dropConnection(req)) ctx.logger.write(Logger::kError, "id=" + requestId + " connection not found");
        res.status = 500;
        break;
    }
    return httplib::Server::HandlerResponse::Handled;
  });

  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.has_header(kOmitHeader)) return;
    const std::string member = res.get_header_value(kOmitHeader);
    const std::string contentType = res.get_header_value("Content-Type");  // set_content drops the header first
    res.set_content(omitMember(res.body, member), contentType);
    // The length was already worked out for the whole reply.
    if (res.headers.erase("Content-Length") > 0) res.set_header("Content-Length", std::to_string(res.body.size()));
  });

  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty() || res.has_header(kScenarioHeader)) return httplib::Server::HandlerResponse::Unhandled;
    writeJson(res, res.status,
              makeEnvelope(kFail, errorCodeFor(res.status), errorMessageFor(res.status), req.path,
                           res.get_header_value(kRequestIdHeader)));
    return httplib::Server::HandlerResponse::Handled;
  }));

  server.set_logger([&ctx](const httplib::Request& req, const httplib::Response& res) {
    GuardedTaskQueue::replyWritten();
    ctx.logger.write(Logger::kResponse, "id=" + res.get_header_value(kRequestIdHeader) + " " + req.method + " " +
                                            req.path + " status=" + std::to_string(res.status) +
                                            " bytes=" + std::to_string(res.body.size()));
  });

  Router router(server, ctx);
  addRegistrationRoutes(router);
  addAccountNumberRoutes(router);
  addDocumentRoutes(router);
  addLeadInfoRoutes(router);
  addStepFourRoutes(router);
  addFinalConfirmationRoutes(router);
  addPageRoutes(router);
  if (config_.adminEnabled) addAdminRoutes(router);
}

int ReferenceBackend::bind() {
  auto& server = parts_->server;
  port_ = config_.port == 0 ? server.bind_to_any_port(config_.bindAddress)
                            : (server.bind_to_port(config_.bindAddress, config_.port) ? config_.port : -1);
  if (port_ <= 0) throw std::runtime_error("cannot listen on " + config_.bindAddress + ":" + std::to_string(config_.port));
  // Listening again on a listening socket only changes its backlog.
  if (::listen(parts_->listeningSocket, config_.listenBacklog) != 0) {
    parts_->logger.write(Logger::kError, std::string("listen backlog stays at the library's: ") + std::strerror(errno));
  }
  parts_->logger.write(Logger::kStart, "listening on " + std::string(config_.tlsCertFile.empty() ? "http" : "https") +
                                           "://" + config_.bindAddress + ":" + std::to_string(port_) +
                                           " database=" + config_.databasePath.string() +
                                           (config_.developmentMode ? " mode=development" : ""));
  if (config_.bindAddress != "127.0.0.1" && config_.bindAddress != "::1" && config_.bindAddress != "localhost") {
    parts_->logger.write(Logger::kStart, "warning: reachable beyond this machine on " + config_.bindAddress);
  }
  return port_;
}

void ReferenceBackend::serve() { parts_->server.listen_after_bind(); }

int ReferenceBackend::start() {
  const int port = bind();
  thread_ = std::thread([this] { serve(); });
  // Connections queue on the bound socket already; waiting here makes an early stop() safe.
  while (!parts_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

void ReferenceBackend::stop() {
  if (parts_) parts_->server.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace ekyc::backend
