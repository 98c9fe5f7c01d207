#pragma once

#include "../../../app/navigation/route.h"
#include "ekyc_searchable_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace ekyc {

class Navigator;

// State of the full-screen chooser: all rows, the rows matching the search text, and the
// two ways out (a row, or the back row without a result).
class EKycSearchableListState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList names READ names NOTIFY filteredChanged)
  Q_PROPERTY(QString query READ query NOTIFY filteredChanged)

 public:
  EKycSearchableListState(Navigator& navigator, SearchableRows items);

  const SearchableRows& items() const { return _items; }
  const SearchableRows& filtered() const { return _filtered; }
  QStringList names() const;
  const QString& query() const { return _query; }

  // Every change of the search text.
  Q_INVOKABLE void search(const QString& query);
  // A tap on the row at this position of the shown list: the page closes with it.
  Q_INVOKABLE void choose(int row);
  // "Quay lại": the page closes without a result.
  Q_INVOKABLE void back();

 signals:
  void filteredChanged();

 private:
  QPointer<Navigator> _navigator;
  SearchableRows _items;
  SearchableRows _filtered;
  QString _query;
};

inline constexpr const char* kSearchableListRoute = "EKycSearchableList";

// Opens the chooser over everything and waits for it to close; nothing when it was left
// without a choice.
QCoro::Task<std::optional<EKycSearchableListModel>> chooseFromList(Navigator& navigator, SearchableRows items);

}  // namespace ekyc
