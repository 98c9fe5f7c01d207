#include "curl_multi_driver.h"

#include <QSocketNotifier>
#include <QThread>

#include <mutex>

namespace ekyc {
namespace {

void releaseNotifier(QSocketNotifier*& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  // It may be the one whose signal is being delivered.
  notifier->deleteLater();
  notifier = nullptr;
}

}  // namespace

CurlMultiDriver& CurlMultiDriver::forThisThread() {
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Kept for the life of the thread: transfers may end after any owner of the driver is gone.
  thread_local CurlMultiDriver* driver = new CurlMultiDriver;
  return *driver;
}

CurlMultiDriver::CurlMultiDriver() {
  _multi = curl_multi_init();
  curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &CurlMultiDriver::onSocket);
  curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &CurlMultiDriver::onTimer);
  curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMultiDriver::~CurlMultiDriver() {
  for (auto& [socket, watch] : _watches) {
    releaseNotifier(watch.read);
    releaseNotifier(watch.write);
  }
  curl_multi_cleanup(_multi);
}

CURLMcode CurlMultiDriver::add(CURL* easy) { return curl_multi_add_handle(_multi, easy); }

void CurlMultiDriver::remove(CURL* easy) { curl_multi_remove_handle(_multi, easy); }

int CurlMultiDriver::onSocket(CURL*, curl_socket_t socket, int what, void* driver, void*) {
  auto* self = static_cast<CurlMultiDriver*>(driver);
  if (what == CURL_POLL_REMOVE) {
    self->unwatch(socket);
  } else {
    self->watch(socket, what);
  }
  return 0;
}

int CurlMultiDriver::onTimer(CURLM*, long timeoutMs, void* driver) {
  auto* self = static_cast<CurlMultiDriver*>(driver);
  // libcurl must not be called back from inside this callback: a zero timeout still waits
  // for the event loop.
  if (timeoutMs < 0) {
    self->_timer.stop();
  } else {
    self->_timer.start(static_cast<int>(timeoutMs));
  }
  return 0;
}

void CurlMultiDriver::watch(curl_socket_t socket, int what) {
  Watch& watch = _watches[socket];
  const auto want = [&](QSocketNotifier*& notifier, QSocketNotifier::Type type, bool wanted, int event) {
    if (!wanted) {
      releaseNotifier(notifier);
      return;
    }
    if (notifier) return;
    notifier = new QSocketNotifier(static_cast<qintptr>(socket), type, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, socket, event] { act(socket, event); });
  };
  want(watch.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
  want(watch.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
}

void CurlMultiDriver::unwatch(curl_socket_t socket) {
  const auto it = _watches.find(socket);
  if (it == _watches.end()) return;
  releaseNotifier(it->second.read);
  releaseNotifier(it->second.write);
  _watches.erase(it);
}

void CurlMultiDriver::act(curl_socket_t socket, int events) {
  int running = 0;
  curl_multi_socket_action(_multi, socket, events, &running);
  collectDone();
}

void CurlMultiDriver::collectDone() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    CurlTransferOwner* owner = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&owner));
    curl_multi_remove_handle(_multi, easy);
    if (owner) owner->transferDone(result);
  }
}

}  // namespace ekyc
