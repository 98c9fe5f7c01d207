#pragma once

#include "ekyc_searchable_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace ekyc {

class Navigator;

// What the address and branch blocks share: one chooser open at a time, and a result
// only while the block still exists.
class PickerBlock : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kUnchosen = "Chọn ...";

 protected:
  PickerBlock(Navigator& navigator, QObject* parent);

  // Opens the chooser over `rows`. Nothing when it was left without a choice, when another
  // chooser of this block is open, or when the block went away meanwhile.
  QCoro::Task<std::optional<EKycSearchableListModel>> pick(SearchableRows rows);

 private:
  QPointer<Navigator> _navigator;
  bool _choosing = false;
};

}  // namespace ekyc
