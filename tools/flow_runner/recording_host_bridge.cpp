#include "recording_host_bridge.h"

#include "app/host/host_channels.h"

namespace ekyc::flow {
namespace {

QString describeReply(const HostReply& reply) {
  switch (reply.kind) {
    case HostReply::Kind::Value:
      return describeHostArgument(reply.value);
    case HostReply::Kind::Error:
      return QStringLiteral("error %1: %2").arg(reply.errorCode, reply.errorMessage);
    case HostReply::Kind::NotImplemented:
      break;
  }
  return QStringLiteral("not implemented");
}

}  // namespace

void RecordingHostBridge::invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                                       ReplyCallback reply) {
  const std::size_t call = _recorder ? _recorder->recordHostCall(channel, method, describeHostArgument(argument)) : 0;
  _inner.invokeMethod(channel, method, argument,
                      [recorder = _recorder, call, reply = std::move(reply)](HostReply answer) {
                        if (recorder) recorder->recordHostAnswer(call, describeReply(answer));
                        reply(std::move(answer));
                      });
}

}  // namespace ekyc::flow
