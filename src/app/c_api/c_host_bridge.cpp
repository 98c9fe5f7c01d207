#include "c_host_bridge.h"

#include "c_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

struct ekyc_host_call {
  ekyc::HostBridge::ReplyCallback reply;
};

namespace ekyc::c_api {

QByteArray CHostBridge::argumentJson(const QVariant& argument) {
  if (!argument.isValid() || argument.isNull()) return QByteArrayLiteral("null");
  const QJsonValue value = QJsonValue::fromVariant(argument);
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  // A scalar: wrapped in an array to be written, then unwrapped.
  QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return text.mid(1, text.size() - 2);
}

void CHostBridge::invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                               ReplyCallback reply) {
  if (!_handler) {
    reply(HostReply::notImplemented());
    return;
  }
  auto* call = new ekyc_host_call{std::move(reply)};
  _handler(_userData, channel.toUtf8().constData(), method.toUtf8().constData(), argumentJson(argument).constData(),
           call);
}

}  // namespace ekyc::c_api

namespace {

ekyc_status answer(ekyc_host_call* call, ekyc::HostReply reply) {
  if (!call) return ekyc::c_api::fail(EKYC_INVALID_ARGUMENT, "no call handle");
  auto callback = std::move(call->reply);
  delete call;
  callback(std::move(reply));  // the module moves it to its screen thread
  return ekyc::c_api::succeed();
}

}  // namespace

extern "C" ekyc_status ekyc_host_call_reply(ekyc_host_call* call, const char* value) {
  return answer(call, ekyc::HostReply::success(value ? QVariant(QString::fromUtf8(value)) : QVariant()));
}

extern "C" ekyc_status ekyc_host_call_fail(ekyc_host_call* call, const char* code, const char* message) {
  return answer(call, ekyc::HostReply::error(QString::fromUtf8(code ? code : "error"),
                                             QString::fromUtf8(message ? message : "")));
}

extern "C" ekyc_status ekyc_host_call_not_implemented(ekyc_host_call* call) {
  return answer(call, ekyc::HostReply::notImplemented());
}
