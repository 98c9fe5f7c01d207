#pragma once

#include "apis/network_transport.h"
#include "contract_check.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace ekyc {
class Navigator;
}

namespace ekyc::flow {

// Everything one run saw, as the report lists it: every screen, dialog and toast with the
// time it took to show, every request, every host call and event, every screenshot, and,
// when asked, every way a reply differs from the contract. Times are milliseconds since
// the recorder was made.
class RunRecorder : public QObject, public ExchangeObserver {
  Q_OBJECT

 public:
  struct Shown {
    int routeId = 0;
    QString name;
    QString kind;  // "page", "dialog" or "bottomSheet" (toasts are bottom sheets named "toast")
    qint64 atMs = 0;
    // From the applicant's last tap or key (or the run's start) to the entry on the window.
    qint64 showMs = 0;
    // Of that, the time a request of the module's request layer was running (its reply
    // awaited), and the time from the entry's push to its drawing on the window.
    qint64 waitMs = 0;
    qint64 drawMs = 0;
    bool inThisBuild = true;  // false: the page that says the screen is not part of the build
    bool drawn = true;        // false: it left the stack before it reached the window
    QStringList texts;        // what a dialog or toast says, as on the window
  };
  struct Request {
    quint64 id = 0;
    QString kind = QStringLiteral("api");  // "api" (the request layer), "picture" or "page" (the web view)
    QString method;
    QString target;  // path and query as sent; token values masked
    qint64 startedAtMs = 0;
    std::optional<qint64> durationMs;  // none while it runs
    int status = 0;                    // 0: no reply
    QString error;                     // why no reply came
    QString clientId;                  // the identity the module sent (request layer only)
    // The reply's "status" ("SUCCESS", "FAIL", "" when it has none), or "unreadable" when it is
    // not a JSON object; request layer only.
    QString outcome;
  };
  struct HostCall {
    qint64 atMs = 0;
    QString channel;
    QString method;
    QString argument;
    QString answer;
  };
  struct Screenshot {
    QString name;
    QString path;
  };

  explicit RunRecorder(QObject* parent = nullptr);
  ~RunRecorder() override;

  // Watches the module's stack and window; the window's input marks the applicant's actions.
  void watch(Navigator& navigator, QQuickWindow* window);
  // `baseUrl` is the backend's base address: the endpoints are checked by their path below it.
  void setContractCheck(bool enabled, const QString& baseUrl = {}) {
    _checkContract = enabled;
    _baseUrl = baseUrl;
  }

  // Loads outside the request layer: pictures (from any thread, through the screens' network
  // access) and the web view's pages. Ids come from nextLoadId().
  static quint64 nextLoadId();
  void recordLoadStarted(quint64 id, const QString& kind, const QString& method, const QString& address);
  void recordLoadFinished(quint64 id, int status, const QString& error);

  // Returns the call's index, for the answer that follows.
  std::size_t recordHostCall(const QString& channel, const QString& method, const QString& argument);
  void recordHostAnswer(std::size_t call, const QString& answer);
  void recordScreenshot(const QString& name, const QString& path);
  void recordNote(const QString& text);

  qint64 nowMs() const { return _clock.elapsed(); }
  int requestsInFlight() const;
  const std::vector<Shown>& shown() const { return _shown; }
  const std::vector<Request>& requests() const { return _requests; }
  const std::vector<HostCall>& hostCalls() const { return _hostCalls; }
  const std::vector<Screenshot>& screenshots() const { return _screenshots; }
  const std::vector<ContractDeviation>& deviations() const { return _deviations; }
  // The toast texts seen so far, in order.
  QStringList toastTexts() const;

  // The report's "screens", "requests", "hostCalls", "events", "toasts", "dialogs",
  // "screenshots", "notes" and (with the check on) "contract" members.
  nlohmann::ordered_json toJson() const;

  void exchangeStarted(quint64 id, const HttpRequest& request) override;
  void exchangeFinished(quint64 id, const ApiReply* reply, const QString& error) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void stackChanged();
  void resolvePending();
  void watchWebViews();
  nlohmann::ordered_json reactionTo(std::size_t requestIndex) const;
  // The time within [from, to] during which at least one request of the request layer ran.
  qint64 waitingWithin(qint64 from, qint64 to) const;
  QQuickItem* routeView(int routeId) const;

  QElapsedTimer _clock;
  QPointer<Navigator> _navigator;
  QPointer<QQuickWindow> _window;
  qint64 _lastInputMs = 0;
  QHash<int, qint64> _known;  // route ids seen on the stack, with when they came
  std::vector<Shown> _pending;  // pushed, not yet on the window
  std::vector<Shown> _shown;
  std::vector<Request> _requests;
  std::vector<HostCall> _hostCalls;
  std::vector<Screenshot> _screenshots;
  QStringList _notes;
  bool _checkContract = false;
  std::vector<ContractDeviation> _deviations;
  QHash<quint64, QString> _checkPaths;
  QString _baseUrl;
  QHash<QQuickItem*, quint64> _loadingPages;  // web views loading a page, with the load's id
};

}  // namespace ekyc::flow
