#pragma once

#include "../app/change_notifier.h"
#include "fee_detail_model.h"

#include <QVariantList>

#include <vector>

namespace ekyc {

class NotifierRegistry;

// State of the fee table page: its rows, filled when the page opens.
class FeeDetailModalNotifier : public ChangeNotifier {
  Q_OBJECT
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit FeeDetailModalNotifier(NotifierRegistry& registry) : _registry(registry) {}

  const std::vector<FeeDetailModel>& lstFeeDetailModel() const { return _lstFeeDetailModel; }
  // Replaces the rows with the bank's four packages, in their fixed order; notifies.
  void initLstFeeDetailModel();
  // The rows as the view reads them, with the look of each (odd index white, even grey).
  QVariantList rows() const;

 private:
  [[maybe_unused]] NotifierRegistry& _registry;
  std::vector<FeeDetailModel> _lstFeeDetailModel;
};

}  // namespace ekyc
