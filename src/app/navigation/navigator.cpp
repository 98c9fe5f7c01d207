/*
 * Keeps the navigation stack as a list model, with the root at row 0 and the topmost entry last.
 * Entries come in through insertAt and leave through removeAt, which wrap the vector change in the
 * model's begin and end calls, refresh the covered role and emit depthChanged. Named pushes first
 * turn a name into a route through the registered factories. A result given on closing travels by
 * way of the entry's RouteCompletion to the coroutine waiting in pushForResult. An entry keeps its
 * id for life, while its position shifts as others come and go.
 */
#include "navigator.h"

#include "../log.h"


namespace ekyc {
namespace {

const QUrl kNotInThisBuildPage(QStringLiteral("qrc:/ekyc/app/qml/NotInThisBuildPage.qml"));

Navigator::Kind toKind(RouteKind kind) {
  switch (kind) {
    case RouteKind::Dialog: return Navigator::Dialog;
    case RouteKind::BottomSheet: return Navigator::BottomSheet;
    case RouteKind::Page: break;
  }
  return Navigator::Page;
}

}  // namespace

Navigator::Navigator(QObject* parent) : QAbstractListModel(parent) {}

// Deleting a state also takes it off this object's child list, so the QObject destructor does not
// delete it again.
Navigator::~Navigator() {
  for (auto& entry : _entries) delete entry.route.screenState;
}

int Navigator::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : depth(); }

QVariant Navigator::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= depth()) return {};
  const auto& entry = _entries[static_cast<size_t>(index.row())];
  switch (role) {
    case NameRole: return entry.route.name;
    case SourceRole: return entry.route.source;
    case ScreenStateRole: return QVariant::fromValue(entry.route.screenState);
    case PropertiesRole: return entry.route.properties;
    case KindRole: return toKind(entry.route.kind);
    case RouteIdRole: return entry.id;
    case DismissibleRole: return entry.route.dismissible;
    case CoveredRole: {
      for (size_t above = static_cast<size_t>(index.row()) + 1; above < _entries.size(); ++above) {
        const Route& route = _entries[above].route;
        // Dialogs, sheets and see-through pages leave the rows beneath visible. With page A, a
        // dialog and opaque page B, both A and the dialog are covered and B is not.
        if (route.kind == RouteKind::Page && !route.seeThrough) return true;
      }
      return false;
    }
    default: return {};
  }
}

QHash<int, QByteArray> Navigator::roleNames() const {
  return {{NameRole, "routeName"},      {SourceRole, "source"},   {ScreenStateRole, "screenState"},
          {PropertiesRole, "properties"}, {KindRole, "kind"},     {RouteIdRole, "routeId"},
          {CoveredRole, "covered"},     {DismissibleRole, "dismissible"}};
}

// Setting _done before resuming lets a later co_await return at once, and clearing _waiter means a
// stored handle is resumed at most once.
void RouteCompletion::complete(QVariant result) {
  _result = std::move(result);
  _done = true;
  if (auto waiter = std::exchange(_waiter, {})) waiter.resume();
}

int Navigator::insertTop(Route route, std::shared_ptr<RouteCompletion> completion) {
  const int id = insertAt(depth(), std::move(route));
  _entries.back().completion = std::move(completion);
  return id;
}

int Navigator::insertAt(int position, Route route) {
  if (route.screenState) route.screenState->setParent(this);
  beginInsertRows({}, position, position);
  // Ids count up from 1, so 0 can stand for no entry.
  const int id = _nextId++;
  _entries.insert(_entries.begin() + position, Entry{id, std::move(route), {}});
  endInsertRows();
  refreshCovered();
  emit depthChanged();
  return id;
}

int Navigator::positionOf(int routeId) const {
  for (int position = 0; position < depth(); ++position) {
    if (_entries[static_cast<size_t>(position)].id == routeId) return position;
  }
  return -1;
}

int Navigator::idOfScreenState(const QObject* screenState) const {
  if (!screenState) return 0;
  for (const auto& entry : _entries) {
    if (entry.route.screenState == screenState) return entry.id;
  }
  return 0;
}

// Unlike the covered role, a see-through page or a dialog above counts here; only bottom sheets
// are passed over.
bool Navigator::isUncovered(int routeId) const {
  const int position = positionOf(routeId);
  if (position < 0) return false;
  for (size_t above = static_cast<size_t>(position) + 1; above < _entries.size(); ++above) {
    if (_entries[above].route.kind != RouteKind::BottomSheet) return false;
  }
  return true;
}

QString Navigator::pageNameBeneath(int routeId) const {
  // An unknown id gives position -1, so the search starts at -2 and the loop does not run.
  for (int below = positionOf(routeId) - 1; below >= 0; --below) {
    const auto& entry = _entries[static_cast<size_t>(below)];
    if (entry.route.kind == RouteKind::Page) return entry.route.name;
  }
  return {};
}

int Navigator::replaceEntry(int routeId, Route route) {
  const int position = positionOf(routeId);
  if (position < 0) return push(std::move(route));
  // The new entry goes in above the old one first, so the stack is never seen without it.
  const int id = insertAt(position + 1, std::move(route));
  // In A, B, C with B replaced by X, the insert gives A, B, X, C and removing position 1 leaves A,
  // X, C.
  removeAt(position, {});
  return id;
}

// Takes the entry out before telling anyone, so onClosed and the awaiting coroutine find a stack
// that no longer holds it and may change it. The screen state goes by deleteLater because the call
// that closes a screen may come from that state itself.
void Navigator::removeAt(int position, const QVariant& result) {
  beginRemoveRows({}, position, position);
  Entry entry = std::move(_entries[static_cast<size_t>(position)]);
  _entries.erase(_entries.begin() + position);
  endRemoveRows();
  refreshCovered();
  emit depthChanged();

  if (entry.route.screenState) entry.route.screenState->deleteLater();
  if (entry.completion) {
    // Resumed from the event loop, so the awaiting screen never re-enters the navigator
    // while it is still removing this entry.
    QMetaObject::invokeMethod(
        this, [completion = entry.completion, result]() { completion->complete(result); }, Qt::QueuedConnection);
  }
  if (entry.route.onClosed) entry.route.onClosed();
}

void Navigator::refreshCovered() {
  // One change can alter whether rows further down are covered, so the whole range is announced.
  if (!_entries.empty()) emit dataChanged(index(0), index(depth() - 1), {CoveredRole});
}

int Navigator::push(Route route) { return insertTop(std::move(route)); }

int Navigator::replace(Route route) {
  if (_entries.empty()) return push(std::move(route));
  return replaceEntry(_entries.back().id, std::move(route));
}

int Navigator::setRoot(Route route) {
  // The new root goes on top first and the old entries are taken from just beneath it: A, B, N
  // becomes A, N and then N.
  const int id = insertTop(std::move(route));
  while (depth() > 1) removeAt(depth() - 2, {});
  return id;
}

QCoro::Task<QVariant> Navigator::pushForResult(Route route) {
  // The frame keeps its own share of the completion, so it outlives the entry.
  auto completion = std::make_shared<RouteCompletion>();
  insertTop(std::move(route), completion);
  co_return co_await *completion;
}

bool Navigator::pop(const QVariant& result) {
  if (depth() <= 1) return false;
  removeAt(depth() - 1, result);
  return true;
}

void Navigator::popUntilFirst() {
  while (depth() > 1) removeAt(depth() - 1, {});
}

bool Navigator::dismiss(int routeId, const QVariant& result) {
  const int position = positionOf(routeId);
  // Covers an unknown id (-1) as well as the root (0), which cannot be dismissed.
  if (position <= 0) return false;
  removeAt(position, result);
  return true;
}

// Checks the blocker first, then the top route's onBack, whose presence replaces both popping and
// leaving the flow.
void Navigator::handleBack() {
  if (_backBlocked && _backBlocked()) return;
  if (depth() >= 1 && _entries.back().route.onBack) {
    const auto onBack = _entries.back().route.onBack;  // may change the stack
    onBack();
    return;
  }
  if (depth() > 1) {
    const auto& top = _entries.back();
    // A dialog or sheet that is not dismissible swallows the back action and stays open.
    if (top.route.kind != RouteKind::Page && !top.route.dismissible) return;
    pop();
    return;
  }
  exitFlow();
}

void Navigator::exitFlow() {
  appLog(QStringLiteral("NAVIGATION: leaving the flow"));
  emit flowExitRequested();
}

void Navigator::registerRoute(const QString& name, RouteFactory factory) { _factories.insert(name, std::move(factory)); }

Route Navigator::makeRoute(const QString& name, const QVariantMap& arguments) const {
  const auto it = _factories.constFind(name);
  if (it != _factories.constEnd()) {
    Route route = (*it)(arguments);
    if (route.name.isEmpty()) route.name = name;
    return route;
  }
  appLog(QStringLiteral("NAVIGATION: the screen %1 is not part of this build").arg(name));
  Route route;
  route.name = name;
  route.source = kNotInThisBuildPage;
  route.properties = {{QStringLiteral("routeName"), name}};
  return route;
}

int Navigator::pushNamed(const QString& name, const QVariantMap& arguments) { return push(makeRoute(name, arguments)); }

int Navigator::replaceEntryNamed(int routeId, const QString& name, const QVariantMap& arguments) {
  return replaceEntry(routeId, makeRoute(name, arguments));
}

QStringList Navigator::routeNames() const {
  QStringList names;
  for (const auto& entry : _entries) names << entry.route.name;
  return names;
}

QString Navigator::topName() const { return _entries.empty() ? QString() : _entries.back().route.name; }
RouteKind Navigator::topKind() const { return _entries.empty() ? RouteKind::Page : _entries.back().route.kind; }
QObject* Navigator::topScreenState() const { return _entries.empty() ? nullptr : _entries.back().route.screenState; }
// at() throws std::out_of_range for a bad position; a negative one becomes a huge size_t and
// throws too.
QObject* Navigator::screenStateAt(int position) const { return _entries.at(static_cast<size_t>(position)).route.screenState; }
QString Navigator::nameAt(int position) const { return _entries.at(static_cast<size_t>(position)).route.name; }
RouteKind Navigator::kindAt(int position) const { return _entries.at(static_cast<size_t>(position)).route.kind; }
int Navigator::idAt(int position) const { return _entries.at(static_cast<size_t>(position)).id; }

}  // namespace ekyc
