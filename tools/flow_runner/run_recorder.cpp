#include "run_recorder.h"

#include "app/navigation/navigator.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>

namespace ekyc::flow {
namespace {

using OJson = nlohmann::ordered_json;

std::string str(const QString& text) { return text.toStdString(); }

const char* kindName(RouteKind kind) {
  switch (kind) {
    case RouteKind::Dialog:
      return "dialog";
    case RouteKind::BottomSheet:
      return "bottomSheet";
    case RouteKind::Page:
      break;
  }
  return "page";
}

// The request target as it went out; a token in the query is never written down.
QString targetOf(const QString& address) {
  QString target = address.section(QLatin1Char('/'), 3);  // after "scheme://host/"
  static const QRegularExpression token(QStringLiteral("((?:^|[?&])[^=&]*token=)[^&]*"),
                                        QRegularExpression::CaseInsensitiveOption);
  target.replace(token, QStringLiteral("\\1***"));
  return target;
}

void collectTexts(QQuickItem* item, QStringList& texts) {
  if (!item || !item->isVisible()) return;
  const QVariant text = item->property("text");
  if (text.typeId() == QMetaType::QString && !text.toString().trimmed().isEmpty() &&
      item->metaObject()->indexOfProperty("font") >= 0) {
    texts << text.toString();
  }
  for (QQuickItem* child : item->childItems()) collectTexts(child, texts);
}

QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
  if (!item) return nullptr;
  if (item->objectName() == objectName) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, objectName)) return found;
  }
  return nullptr;
}

// The view the route's loader made; null until it is there.
QQuickItem* loadedView(QQuickItem* routeView) {
  for (QQuickItem* child : routeView->childItems()) {
    if (auto* loaded = qobject_cast<QQuickItem*>(child->property("item").value<QObject*>())) return loaded;
  }
  return nullptr;
}

// {"dataArray": [{"key": "value"}, ...]} as key/value pairs; anything else is kept as text.
OJson eventPairs(const QString& argument) {
  const auto json = nlohmann::json::parse(argument.toStdString(), nullptr, false);
  OJson pairs = OJson::array();
  if (json.is_discarded() || !json.is_object() || !json.contains("dataArray") || !json["dataArray"].is_array()) {
    return pairs;
  }
  for (const auto& item : json["dataArray"]) {
    if (!item.is_object()) continue;
    for (auto it = item.begin(); it != item.end(); ++it) pairs.push_back({{"key", it.key()}, {"value", it.value()}});
  }
  return pairs;
}

}  // namespace

RunRecorder::RunRecorder(QObject* parent) : QObject(parent) {
  _clock.start();
  setExchangeObserver(this);
}

RunRecorder::~RunRecorder() { setExchangeObserver(nullptr); }

void RunRecorder::watch(Navigator& navigator, QQuickWindow* window) {
  _navigator = &navigator;
  _window = window;
  connect(&navigator, &QAbstractItemModel::rowsInserted, this, &RunRecorder::stackChanged);
  connect(&navigator, &QAbstractItemModel::modelReset, this, &RunRecorder::stackChanged);
  connect(&navigator, &Navigator::depthChanged, this, &RunRecorder::stackChanged);
  if (window) {
    window->installEventFilter(this);
    connect(window, &QQuickWindow::frameSwapped, this, &RunRecorder::resolvePending);
    // The software renderer off screen does not always tell of its frames.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &RunRecorder::resolvePending);
    connect(poll, &QTimer::timeout, this, &RunRecorder::watchWebViews);
    poll->start(10);
  }
  stackChanged();
}

bool RunRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) _lastInputMs = nowMs();
  return QObject::eventFilter(watched, event);
}

void RunRecorder::stackChanged() {
  if (!_navigator) return;
  for (int i = 0; i < _navigator->depth(); ++i) {
    const int id = _navigator->idAt(i);
    if (_known.contains(id)) continue;
    _known.insert(id, nowMs());
    Shown entry;
    entry.routeId = id;
    entry.name = _navigator->nameAt(i);
    entry.kind = QString::fromLatin1(kindName(_navigator->kindAt(i)));
    const QUrl source = _navigator->data(_navigator->index(i), Navigator::SourceRole).toUrl();
    entry.inThisBuild = !source.toString().contains(QLatin1String("NotInThisBuild"));
    _pending.push_back(std::move(entry));
  }
  resolvePending();
}

QQuickItem* RunRecorder::routeView(int routeId) const {
  if (!_window) return nullptr;
  QQuickItem* stack = findItem(_window->contentItem(), QStringLiteral("rootStack"));
  if (!stack) return nullptr;
  for (QQuickItem* view : stack->childItems()) {
    if (view->property("routeId").toInt() == routeId) return view;
  }
  return nullptr;
}

void RunRecorder::resolvePending() {
  if (!_navigator) return;
  for (auto it = _pending.begin(); it != _pending.end();) {
    const int id = it->routeId;
    int position = -1;
    for (int i = 0; i < _navigator->depth(); ++i) {
      if (_navigator->idAt(i) == id) position = i;
    }
    QQuickItem* view = position >= 0 ? routeView(id) : nullptr;
    QQuickItem* loaded = view ? loadedView(view) : nullptr;
    if (position >= 0 && !(loaded && view->isVisible())) {
      ++it;
      continue;
    }
    // One gone before it was drawn is still listed, with what the stack said about it.
    Shown entry = std::move(*it);
    entry.atMs = nowMs();
    const qint64 from = std::max(_lastInputMs, qint64(0));
    entry.showMs = entry.atMs - from;
    entry.waitMs = waitingWithin(from, entry.atMs);
    entry.drawMs = entry.atMs - _known.value(entry.routeId, entry.atMs);
    entry.drawn = position >= 0;
    if (position >= 0 && entry.kind != QLatin1String("page")) collectTexts(loaded, entry.texts);
    _shown.push_back(std::move(entry));
    it = _pending.erase(it);
  }
}

qint64 RunRecorder::waitingWithin(qint64 from, qint64 to) const {
  std::vector<std::pair<qint64, qint64>> spans;
  for (const Request& request : _requests) {
    if (request.kind != QLatin1String("api")) continue;
    const qint64 start = std::max(request.startedAtMs, from);
    const qint64 end = std::min(request.durationMs ? request.startedAtMs + *request.durationMs : to, to);
    if (end > start) spans.emplace_back(start, end);
  }
  std::sort(spans.begin(), spans.end());
  qint64 total = 0;
  qint64 reached = from;
  for (const auto& [start, end] : spans) {
    if (end <= reached) continue;
    total += end - std::max(start, reached);
    reached = end;
  }
  return total;
}

// The web view tells no HTTP status: a page counts as shown when the load ends with a title.
void RunRecorder::watchWebViews() {
  if (!_window) return;
  QList<QQuickItem*> views;
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->objectName() == QLatin1String("contract.webView")) views << item;
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(_window->contentItem());
  for (auto it = _loadingPages.begin(); it != _loadingPages.end();) {
    if (!views.contains(it.key())) {
      recordLoadFinished(it.value(), 0, QStringLiteral("the web view was closed while the page loaded"));
      it = _loadingPages.erase(it);
    } else {
      ++it;
    }
  }
  for (QQuickItem* view : views) {
    const bool loading = view->property("loading").toBool();
    const auto known = _loadingPages.constFind(view);
    if (loading && known == _loadingPages.constEnd()) {
      const quint64 id = nextLoadId();
      recordLoadStarted(id, QStringLiteral("page"), QStringLiteral("GET"), view->property("url").toUrl().toString());
      _loadingPages.insert(view, id);
    } else if (!loading && known != _loadingPages.constEnd()) {
      const bool shown = !view->property("title").toString().isEmpty();
      recordLoadFinished(*known, 0, shown ? QString() : QStringLiteral("the page did not load"));
      _loadingPages.remove(view);
    }
  }
}

// What the applicant was shown after a request that did not succeed: the toasts, dialogs and
// notes from its end until the next request of the request layer began (5 s at most), and the
// page on top then.
OJson RunRecorder::reactionTo(std::size_t index) const {
  const Request& failed = _requests[index];
  const qint64 from = failed.startedAtMs + failed.durationMs.value_or(0);
  qint64 to = from + 5000;
  for (std::size_t i = index + 1; i < _requests.size(); ++i) {
    if (_requests[i].kind == QLatin1String("api") && _requests[i].startedAtMs >= from) {
      to = std::min(to, _requests[i].startedAtMs);
      break;
    }
  }
  OJson said = OJson::array();
  QString page;
  for (const Shown& entry : _shown) {
    if (entry.atMs < from || entry.atMs > to + 500) continue;  // a toast is drawn a moment after its call
    if (!entry.texts.isEmpty()) said.push_back(str(entry.kind + QStringLiteral(" \"") + entry.texts.join(QLatin1Char(' ')) + QLatin1Char('"')));
    if (entry.kind == QLatin1String("page") && page.isEmpty()) page = entry.name;
  }
  for (const QString& note : _notes) {
    const qint64 at = note.section(QStringLiteral(" ms: "), 0, 0).toLongLong();
    if (at >= from && at <= to) said.push_back(str(QStringLiteral("note \"") + note.section(QStringLiteral(" ms: "), 1) + QLatin1Char('"')));
  }
  OJson reaction{{"shown", said}};
  if (!page.isEmpty()) reaction["nextPage"] = str(page);
  return reaction;
}

quint64 RunRecorder::nextLoadId() {
  // Apart from the request layer's ids, which count from 1.
  static std::atomic<quint64> next{quint64(1) << 62};
  return ++next;
}

void RunRecorder::recordLoadStarted(quint64 id, const QString& kind, const QString& method, const QString& address) {
  Request record;
  record.id = id;
  record.kind = kind;
  record.method = method;
  record.target = targetOf(address);
  record.startedAtMs = nowMs();
  _requests.push_back(std::move(record));
}

void RunRecorder::recordLoadFinished(quint64 id, int status, const QString& error) {
  for (Request& request : _requests) {
    if (request.id != id || request.durationMs) continue;
    request.durationMs = nowMs() - request.startedAtMs;
    request.status = status;
    request.error = error;
  }
}

int RunRecorder::requestsInFlight() const {
  int running = 0;
  for (const Request& request : _requests) running += request.durationMs || request.kind != QLatin1String("api") ? 0 : 1;
  return running;
}

QStringList RunRecorder::toastTexts() const {
  QStringList texts;
  for (const Shown& entry : _shown) {
    if (entry.name == QLatin1String("toast")) texts << entry.texts.join(QLatin1Char(' '));
  }
  return texts;
}

std::size_t RunRecorder::recordHostCall(const QString& channel, const QString& method, const QString& argument) {
  _hostCalls.push_back({nowMs(), channel, method, argument, QString()});
  return _hostCalls.size() - 1;
}

void RunRecorder::recordHostAnswer(std::size_t call, const QString& answer) {
  if (call < _hostCalls.size()) _hostCalls[call].answer = answer;
}

void RunRecorder::recordScreenshot(const QString& name, const QString& path) { _screenshots.push_back({name, path}); }

void RunRecorder::recordNote(const QString& text) { _notes << QStringLiteral("%1 ms: %2").arg(nowMs()).arg(text); }

void RunRecorder::exchangeStarted(quint64 id, const HttpRequest& request) {
  Request record;
  record.id = id;
  record.method = request.method == HttpRequest::Method::Get ? QStringLiteral("GET") : QStringLiteral("POST");
  record.target = targetOf(request.address);
  record.startedAtMs = nowMs();
  for (const auto& [name, value] : request.headers) {
    if (name == QLatin1String("clientId")) record.clientId = value;
  }
  _requests.push_back(std::move(record));
  // The endpoint is what follows the base address, whatever path the base itself has.
  if (_checkContract) {
    const QString below = !_baseUrl.isEmpty() && request.address.startsWith(_baseUrl) ? request.address.mid(_baseUrl.size())
                                                                                       : QUrl(request.address).path(QUrl::FullyEncoded);
    _checkPaths.insert(id, below);
  }
}

void RunRecorder::exchangeFinished(quint64 id, const ApiReply* reply, const QString& error) {
  for (Request& request : _requests) {
    if (request.id != id) continue;
    request.durationMs = nowMs() - request.startedAtMs;
    request.status = reply ? reply->statusCode : 0;
    request.error = error;
    if (reply) {
      const auto json = nlohmann::json::parse(reply->body.constData(), reply->body.constData() + reply->body.size(), nullptr, false);
      const bool object = !json.is_discarded() && json.is_object();
      const auto status = object ? json.find("status") : json.end();
      request.outcome = !object ? QStringLiteral("unreadable")
                        : status != json.end() && status->is_string() ? QString::fromStdString(status->get<std::string>())
                                                                      : QString();
    }
  }
  if (_checkContract && reply) {
    for (auto& deviation : checkReply(_checkPaths.value(id), *reply)) _deviations.push_back(std::move(deviation));
  }
  _checkPaths.remove(id);
}

OJson RunRecorder::toJson() const {
  OJson screens = OJson::array();
  OJson toasts = OJson::array();
  OJson dialogs = OJson::array();
  for (const Shown& entry : _shown) {
    OJson item{{"name", str(entry.name)}, {"kind", str(entry.kind)},     {"atMs", entry.atMs},
               {"showMs", entry.showMs}, {"waitMs", entry.waitMs}, {"drawMs", entry.drawMs}};
    if (!entry.inThisBuild) item["inThisBuild"] = false;
    if (!entry.drawn) item["drawn"] = false;
    if (!entry.texts.isEmpty()) {
      OJson texts = OJson::array();
      for (const QString& text : entry.texts) texts.push_back(str(text));
      item["texts"] = texts;
      OJson said{{"atMs", entry.atMs}, {"name", str(entry.name)}, {"text", str(entry.texts.join(QLatin1Char(' ')))}};
      (entry.kind == QLatin1String("dialog") ? dialogs : toasts).push_back(said);
    }
    screens.push_back(std::move(item));
  }
  OJson requests = OJson::array();
  for (std::size_t i = 0; i < _requests.size(); ++i) {
    const Request& request = _requests[i];
    OJson item{{"kind", str(request.kind)},
               {"method", str(request.method)},
               {"target", str(request.target)},
               {"startedAtMs", request.startedAtMs},
               {"durationMs", request.durationMs ? OJson(*request.durationMs) : OJson(nullptr)},
               {"status", request.status ? OJson(request.status) : OJson(nullptr)}};
    if (!request.error.isEmpty()) item["error"] = str(request.error);
    if (!request.clientId.isEmpty()) item["clientId"] = str(request.clientId);
    if (request.kind == QLatin1String("api") && request.durationMs) {
      item["outcome"] = str(request.outcome);
      const bool failed = request.status != 200 || request.outcome != QLatin1String("SUCCESS");
      if (failed) item["reaction"] = reactionTo(i);
    }
    requests.push_back(std::move(item));
  }
  OJson hostCalls = OJson::array();
  OJson events = OJson::array();
  for (const HostCall& call : _hostCalls) {
    hostCalls.push_back({{"atMs", call.atMs},
                         {"channel", str(call.channel)},
                         {"method", str(call.method)},
                         {"argument", str(call.argument)},
                         {"answer", str(call.answer)}});
    if (call.channel == QLatin1String("event")) {
      events.push_back({{"atMs", call.atMs}, {"name", str(call.method)}, {"pairs", eventPairs(call.argument)}});
    }
  }
  OJson shots = OJson::array();
  for (const Screenshot& shot : _screenshots) shots.push_back({{"name", str(shot.name)}, {"path", str(shot.path)}});
  OJson notes = OJson::array();
  for (const QString& note : _notes) notes.push_back(str(note));

  OJson json{{"screens", screens}, {"requests", requests}, {"hostCalls", hostCalls}, {"events", events},
             {"toasts", toasts},   {"dialogs", dialogs},   {"screenshots", shots},    {"notes", notes}};
  if (_checkContract) {
    OJson deviations = OJson::array();
    for (const ContractDeviation& d : _deviations) {
      deviations.push_back({{"endpoint", str(d.endpoint)}, {"member", str(d.member)}, {"problem", str(d.problem)}});
    }
    json["contract"] = {{"checked", true}, {"deviations", deviations}};
  }
  return json;
}

}  // namespace ekyc::flow
