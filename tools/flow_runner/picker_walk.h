#pragma once

#include "offered_choice.h"
#include "scenario.h"
#include "ui_driver.h"

#include <QString>

#include <functional>

namespace ekyc::flow {

// Empties a text field the way a thumb would: its whole text, key by key.
void clearTextField(testing::UiDriver& driver, const QString& field);

// How a step 4 walk works the pickers: on which screen they sit, how long it waits, and
// where its notes go (a replaced answer).
struct PickerWalk {
  testing::UiDriver& driver;
  QString screen;  // the route the chooser returns to
  int timeoutMs = 20000;
  std::function<void(const QString&)> note;

  // Opens the chooser of the picker row `row`, searches for `name` and takes that entry.
  QString choose(const QString& row, const QString& name) const;
  // Province, district and ward of the address picker `prefix` (".province", ".district",
  // ".ward"), each taken from what the tree offers, and the street line when the answer has one.
  QString address(const QString& prefix, const std::vector<ProvinceInfos>& tree, const AddressAnswer& answer) const;
  void clear(const QString& field) const { clearTextField(driver, field); }
  // Province, district and branch of the branch picker `prefix`.
  QString branch(const QString& prefix, const std::vector<ProvinceInfos>& tree, const BranchAnswer& answer) const;
};

}  // namespace ekyc::flow
