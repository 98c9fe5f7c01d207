#include "picker_block.h"

#include "../../../app/navigation/navigator.h"
#include "ekyc_searchable_list_screen.h"

namespace ekyc {

PickerBlock::PickerBlock(Navigator& navigator, QObject* parent) : QObject(parent), _navigator(&navigator) {}

QCoro::Task<std::optional<EKycSearchableListModel>> PickerBlock::pick(SearchableRows rows) {
  if (_choosing || !_navigator) co_return std::nullopt;
  QPointer<PickerBlock> self(this);
  _choosing = true;
  auto chosen = co_await chooseFromList(*_navigator, std::move(rows));
  if (!self) co_return std::nullopt;
  _choosing = false;
  co_return chosen;
}

}  // namespace ekyc
