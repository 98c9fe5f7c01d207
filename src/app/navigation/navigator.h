#pragma once

#include "route.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace ekyc {

// The value a route was closed with, awaited by whoever pushed it.
class RouteCompletion {
 public:
  void complete(QVariant result);

  auto operator co_await() {
    struct Awaiter {
      RouteCompletion& completion;
      bool await_ready() const noexcept { return completion._done; }
      void await_suspend(std::coroutine_handle<> handle) { completion._waiter = handle; }
      QVariant await_resume() { return completion._result; }
    };
    return Awaiter{*this};
  }

 private:
  bool _done = false;
  QVariant _result;
  std::coroutine_handle<> _waiter;
};

// The root navigation stack. C++ owns it; the QML shell only renders its rows, so tests
// can read what is on the stack without pixels.
class Navigator : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
  Q_PROPERTY(QString topName READ topName NOTIFY depthChanged)

 public:
  enum Kind { Page = 0, Dialog = 1, BottomSheet = 2 };
  Q_ENUM(Kind)
  enum Role { NameRole = Qt::UserRole + 1, SourceRole, ScreenStateRole, PropertiesRole, KindRole, RouteIdRole,
              CoveredRole, DismissibleRole };

  explicit Navigator(QObject* parent = nullptr);
  ~Navigator() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // All return the id of the new entry.
  int push(Route route);
  int replace(Route route);  // the topmost entry gives way to the new one
  int setRoot(Route route);  // the whole stack gives way
  // That entry gives way to the new one, in its place; what stands above stays. Without
  // such an entry the route goes on top.
  int replaceEntry(int routeId, Route route);
  // Resolves when the pushed entry leaves the stack, with the value it was popped with.
  QCoro::Task<QVariant> pushForResult(Route route);

  // Removes the topmost entry unless it is the root. False when nothing was removed.
  bool pop(const QVariant& result = {});
  void popUntilFirst();
  // Closes one entry wherever it stands (a sheet tapped outside, a toast timing out).
  Q_INVOKABLE bool dismiss(int routeId, const QVariant& result = {});
  // The system back action: nothing while the back is blocked (loading overlay), closes
  // the topmost dialog or sheet, pops a page, and at the root leaves the flow.
  Q_INVOKABLE void handleBack();
  // The system navigator's pop: leaves the whole flow.
  void exitFlow();

  // Screens of later steps are opened by name; an unknown name opens a page saying so.
  void registerRoute(const QString& name, RouteFactory factory);
  bool hasRoute(const QString& name) const { return _factories.contains(name); }
  Route makeRoute(const QString& name, const QVariantMap& arguments = {}) const;
  int pushNamed(const QString& name, const QVariantMap& arguments = {});
  int replaceEntryNamed(int routeId, const QString& name, const QVariantMap& arguments = {});

  void setBackBlocker(std::function<bool()> blocked) { _backBlocked = std::move(blocked); }

  int depth() const { return static_cast<int>(_entries.size()); }
  QStringList routeNames() const;
  QString topName() const;
  RouteKind topKind() const;
  QObject* topScreenState() const;
  QObject* screenStateAt(int position) const;
  QString nameAt(int position) const;
  RouteKind kindAt(int position) const;
  int idAt(int position) const;
  bool contains(int routeId) const { return positionOf(routeId) >= 0; }
  // The entry whose screen state this is; 0 when none.
  int idOfScreenState(const QObject* screenState) const;
  // On the stack with no page or dialog above it (a toast's sheet does not cover).
  bool isUncovered(int routeId) const;
  // The name of the nearest page below that entry, past sheets and dialogs; empty when none.
  QString pageNameBeneath(int routeId) const;

 signals:
  void depthChanged();
  void flowExitRequested();

 private:
  struct Entry {
    int id = 0;
    Route route;
    std::shared_ptr<RouteCompletion> completion;
  };

  int insertTop(Route route, std::shared_ptr<RouteCompletion> completion = {});
  int insertAt(int position, Route route);
  int positionOf(int routeId) const;
  void removeAt(int position, const QVariant& result);
  void refreshCovered();

  std::vector<Entry> _entries;
  QHash<QString, RouteFactory> _factories;
  std::function<bool()> _backBlocked;
  int _nextId = 1;
};

}  // namespace ekyc
