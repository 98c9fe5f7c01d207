#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <unordered_map>

class QSocketNotifier;

namespace ekyc {

// Told when libcurl has finished one of the transfers handed to the driver.
class CurlTransferOwner {
 public:
  virtual ~CurlTransferOwner() = default;
  virtual void transferDone(CURLcode result) = 0;
};

// libcurl's multi interface on the Qt event loop of the thread that uses it: socket
// notifiers and one timer tell libcurl when to act, so transfers need no thread of their own.
class CurlMultiDriver : public QObject {
 public:
  // The driver of the calling thread (the screen thread), made on first use.
  static CurlMultiDriver& forThisThread();

  // `easy` must carry `owner` as its CURLOPT_PRIVATE; owner->transferDone follows from the event loop.
  CURLMcode add(CURL* easy);
  // Safe for a transfer that is done or was never added.
  void remove(CURL* easy);

 private:
  CurlMultiDriver();
  ~CurlMultiDriver() override;

  struct Watch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
  };

  static int onSocket(CURL* easy, curl_socket_t socket, int what, void* driver, void* socketData);
  static int onTimer(CURLM* multi, long timeoutMs, void* driver);
  void watch(curl_socket_t socket, int what);
  void unwatch(curl_socket_t socket);
  void act(curl_socket_t socket, int events);
  void collectDone();

  CURLM* _multi = nullptr;
  QTimer _timer;
  std::unordered_map<curl_socket_t, Watch> _watches;
};

}  // namespace ekyc
