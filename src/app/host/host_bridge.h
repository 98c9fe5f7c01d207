#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace ekyc {

// Answer of one method call on a host channel, in the platform's method-call terms.
struct HostReply {
  enum class Kind { Value, Error, NotImplemented };

  Kind kind = Kind::NotImplemented;
  QVariant value;        // Kind::Value
  QString errorCode;     // Kind::Error
  QString errorMessage;  // Kind::Error

  static HostReply success(QVariant value) { return {Kind::Value, std::move(value), {}, {}}; }
  static HostReply error(QString code, QString message) { return {Kind::Error, {}, std::move(code), std::move(message)}; }
  static HostReply notImplemented() { return {}; }

  bool isValue() const { return kind == Kind::Value; }
};

// The four channels to the native host app ("config", "event", "success", "close").
// A native adapter implements this one call: it may answer at once or later, from any
// thread, but exactly once; the module moves the answer to its screen thread.
class HostBridge {
 public:
  using ReplyCallback = std::function<void(HostReply)>;
  virtual ~HostBridge() = default;
  virtual void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                            ReplyCallback reply) = 0;
};

// Native hosts that prefer a plain function to a subclass.
class CallbackHostBridge : public HostBridge {
 public:
  using Handler = std::function<void(const QString& channel, const QString& method, const QVariant& argument,
                                     ReplyCallback reply)>;
  explicit CallbackHostBridge(Handler handler) : _handler(std::move(handler)) {}
  void invokeMethod(const QString& channel, const QString& method, const QVariant& argument,
                    ReplyCallback reply) override {
    if (_handler) {
      _handler(channel, method, argument, std::move(reply));
    } else {
      reply(HostReply::notImplemented());
    }
  }

 private:
  Handler _handler;
};

}  // namespace ekyc
