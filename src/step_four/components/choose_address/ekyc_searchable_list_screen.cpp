#include "ekyc_searchable_list_screen.h"

#include "../../../app/navigation/navigator.h"
#include "../../../app/navigation/screen_context.h"

namespace ekyc {

EKycSearchableListState::EKycSearchableListState(Navigator& navigator, SearchableRows items)
    : _navigator(&navigator), _items(std::move(items)), _filtered(_items) {}

QStringList EKycSearchableListState::names() const {
  QStringList names;
  names.reserve(static_cast<qsizetype>(_filtered.size()));
  for (const auto& row : _filtered) names << row.name;
  return names;
}

void EKycSearchableListState::search(const QString& query) {
  _query = query;
  _filtered = filterSearchableRows(_items, query);
  emit filteredChanged();
}

void EKycSearchableListState::choose(int row) {
  if (row < 0 || row >= static_cast<int>(_filtered.size())) return;
  const ScreenContext context = ScreenContext::of(_navigator, this);
  if (context) context.navigator->dismiss(context.routeId, _filtered[static_cast<size_t>(row)].toVariant());
}

void EKycSearchableListState::back() { ScreenContext::of(_navigator, this).close(); }

QCoro::Task<std::optional<EKycSearchableListModel>> chooseFromList(Navigator& navigator, SearchableRows items) {
  Route route;
  route.name = QString::fromLatin1(kSearchableListRoute);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_four/components/choose_address/qml/EKycSearchableList.qml"));
  route.screenState = new EKycSearchableListState(navigator, std::move(items));
  const QVariant result = co_await navigator.pushForResult(std::move(route));
  co_return EKycSearchableListModel::fromVariant(result);
}

}  // namespace ekyc
