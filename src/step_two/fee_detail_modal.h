#pragma once

#include "../app/navigation/route.h"

#include <QObject>
#include <QPointer>

namespace ekyc {

class FeeDetailModalNotifier;
class Navigator;
class NotifierRegistry;

// State of the fee table page: fills the table when the page opens; "Đóng" closes it.
class FeeDetailModalState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* notifier READ notifierObject CONSTANT)

 public:
  FeeDetailModalState(FeeDetailModalNotifier& notifier, Navigator& navigator);

  QObject* notifierObject() const;
  Q_INVOKABLE void close();

 private:
  QPointer<FeeDetailModalNotifier> _notifier;
  QPointer<Navigator> _navigator;
};

Route makeFeeDetailModalRoute(NotifierRegistry& notifiers, Navigator& navigator);

}  // namespace ekyc
