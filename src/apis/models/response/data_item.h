/*
 * Describes an account number with its fees as one flat record, without an envelope of its own.
 */
#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// One special account number on offer.
struct DataItem : json_fields::JsonRecord<DataItem> {
  QString account;
  // Fees are texts: a bare 50000 in the reply fails the reading, "50000" does not.
  QString onlineFeeAmount;
  QString offlineFeeAmount;
  QString feeCurrency;
  // Unlike the fees this must be a JSON number: 10 and 10.5 are read, "10" fails.
  double vatAmount = 0.0;
  QString vipCode;

  static auto fields() {
    using namespace json_fields;
    return std::tuple{text("account", &DataItem::account),
                      text("onlineFeeAmount", &DataItem::onlineFeeAmount),
                      text("offlineFeeAmount", &DataItem::offlineFeeAmount),
                      text("feeCurrency", &DataItem::feeCurrency),
                      real("vatAmount", &DataItem::vatAmount),
                      text("vipCode", &DataItem::vipCode)};
  }
};

}  // namespace ekyc
