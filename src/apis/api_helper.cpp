#include "api_helper.h"

#include "../app/app_config.h"
#include "../app/app_data.h"
#include "../app/build_config.h"
#include "../app/log.h"
#include "../app/platform/operating_system.h"
#include "../components/toast_helper.h"
#include "api_error.h"
#include "log_masking.h"
#include "models/response/base_response_model.h"
#include "multipart_body.h"
#include "network_transport.h"
#include "reply_decoding.h"

#include <QFile>

namespace ekyc {
namespace {

const QString kRequestPrefix = QStringLiteral("API_REQUEST: ");
const QString kResponsePrefix = QStringLiteral("API_RESPONSE: ");
const QString kContentType = QStringLiteral("Content-Type");
const QString kJsonTextContentType = QStringLiteral("application/json; charset=utf-8");

std::optional<QString>& baseUrlOverride() {
  static std::optional<QString> slot;
  return slot;
}

QString withTrailingSlash(QString address) {
  if (!address.endsWith(QLatin1Char('/'))) address += QLatin1Char('/');
  return address;
}

void logLine(const QString& prefix, const QString& text) { appLog(prefix + maskSecrets(text)); }

// A body's line shows its first few KiB and its full size. Masked whole before it is cut, so a
// secret across the cut is still hidden.
void logBody(const QString& prefix, const QByteArray& body) {
  const QString masked = maskSecrets(QString::fromUtf8(body));
  if (masked.size() <= build_config::kLoggedBodyBytes) {
    appLog(prefix + masked);
    return;
  }
  appLog(prefix + masked.left(build_config::kLoggedBodyBytes) +
         QStringLiteral("… (%1 bytes in all)").arg(body.size()));
}

void setHeader(ApiHeaders& headers, const QString& name, const QString& value) {
  for (auto& header : headers) {
    if (header.first == name) header.second = value;
  }
}

// Without a token "deviceType" goes last; with one it goes before "lang" and
// "Authorization" closes the set. The backend sees exactly these orders.
ApiHeaders headerSet(const QString& contentType) {
  const AppConfig& config = AppConfig::instance();
  const QPair<QString, QString> type{kContentType, contentType};
  const QPair<QString, QString> client{QStringLiteral("clientId"), ApiHelper::clientId()};
  const QPair<QString, QString> partner{QStringLiteral("partnerCode"), config.partnerCode().value_or(QString())};
  const QPair<QString, QString> campaign{QStringLiteral("campaignCode"), config.campaignId().value_or(QString())};
  const QPair<QString, QString> device{QStringLiteral("deviceType"),
                                       config.deviceType().value_or(QStringLiteral("MOBILE"))};
  const QPair<QString, QString> lang{QStringLiteral("lang"), QStringLiteral("vi")};
  const QPair<QString, QString> channel{QStringLiteral("channel"), QStringLiteral("SDK")};
  const QString token = ApiHelper::getJWT();
  if (token.isEmpty()) return {type, client, partner, campaign, lang, channel, device};
  return {type,   client, partner, campaign,
          device, lang,   channel, {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
}

QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw ApiError(ApiError::Kind::LocalFile, QStringLiteral("cannot read the file to upload: ") + path);
  }
  return file.readAll();
}

QCoro::Task<ApiReply> sendGet(QString path, bool logReplyBody) {
  HttpRequest request;
  request.address = ApiHelper::getUrl() + path;
  request.headers = ApiHelper::getHeader();
  logLine(kRequestPrefix, request.address);
  const ApiReply reply = co_await sendRequest(std::move(request));
  if (logReplyBody) logBody(kResponsePrefix, reply.body);
  const BaseResponseModel envelope = decodeReply<BaseResponseModel>(reply);
  if (envelope.isFail()) ToastHelper::showError(envelope.message);
  co_return reply;
}

QCoro::Task<ApiReply> sendFile(QString path, QString file, QString fileName, QByteArray contentType) {
  const MultipartBody body = buildFilePart("file", fileName, contentType, readWholeFile(file));
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.address = ApiHelper::getUrl() + path;
  request.headers = ApiHelper::getHeaderFileUPload();
  setHeader(request.headers, kContentType, QString::fromLatin1(body.contentType()));
  request.body = body.bytes;
  const ApiReply reply = co_await sendRequest(std::move(request));
  logBody(kResponsePrefix, reply.body);
  if (reply.statusCode != 200) ToastHelper::showError(QString::fromUtf8(ApiHelper::kGenericError));
  co_return reply;
}

}  // namespace

QString ApiHelper::getUrl() {
  if (baseUrlOverride()) return *baseUrlOverride();
  const QString fromEnvironment = qEnvironmentVariable(kBaseUrlVariable);
  if (!fromEnvironment.isEmpty()) return withTrailingSlash(fromEnvironment);
  switch (AppConfig::instance().environment()) {
    case BackendEnvironment::Dev:
      return QString::fromUtf8(build_config::kApiBaseUrlDev);
    case BackendEnvironment::Pilot:
      return QString::fromUtf8(build_config::kApiBaseUrlPilot);
    case BackendEnvironment::Prod:
      break;
  }
  return QString::fromUtf8(build_config::kApiBaseUrlProd);
}

void ApiHelper::setBaseUrlOverride(std::optional<QString> baseUrl) {
  if (baseUrl) baseUrl = withTrailingSlash(*baseUrl);
  baseUrlOverride() = std::move(baseUrl);
}

ApiHeaders ApiHelper::getHeader() { return headerSet(QStringLiteral("application/json")); }

ApiHeaders ApiHelper::getHeaderFileUPload() { return headerSet(QStringLiteral("multipart/form-data")); }

QString ApiHelper::getJWT() {
  return AppData::instance().getValue<QString>(QString::fromLatin1(AppData::kJwtKey)).value_or(QString());
}

QString ApiHelper::clientId() {
  return currentOperatingSystem() == OperatingSystem::iOS ? QStringLiteral("MOBILE_XRM/ios")
                                                          : QStringLiteral("MOBILE_XRM/android");
}

QCoro::Task<ApiReply> ApiHelper::get(QString path) { return sendGet(std::move(path), true); }

QCoro::Task<ApiReply> ApiHelper::getNoLog(QString path) { return sendGet(std::move(path), false); }

QCoro::Task<ApiReply> ApiHelper::post(QString path, std::optional<QString> body) {
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.address = getUrl() + path;
  request.headers = getHeader();
  logLine(kRequestPrefix, request.address);
  if (body) {
    logBody(kRequestPrefix, body->toUtf8());
    setHeader(request.headers, kContentType, kJsonTextContentType);
    request.body = body->toUtf8();
  }
  const ApiReply reply = co_await sendRequest(std::move(request));
  // Logged before decoding so that an unreadable body is still seen in the log.
  logBody(kResponsePrefix, reply.body);
  const BaseResponseModel envelope = decodeReply<BaseResponseModel>(reply);
  logLine(kResponsePrefix, envelope.message);
  if (reply.statusCode != 200) {
    ToastHelper::showError(QString::fromUtf8(kGenericError));
  } else if (envelope.isFail()) {
    ToastHelper::showError(envelope.message);
  }
  co_return reply;
}

QCoro::Task<ApiReply> ApiHelper::upload(QString path, QString file, QString name) {
  return sendFile(std::move(path), std::move(file), name + QStringLiteral(".jpeg"), "file/jpeg");
}

QCoro::Task<ApiReply> ApiHelper::uploadVideo(QString file) {
  return sendFile(QString::fromLatin1(kLivenessPath), std::move(file), QStringLiteral("liveness.mp4"), "file/mp4");
}

}  // namespace ekyc
