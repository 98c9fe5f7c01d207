#pragma once

#include "../apis/models/json_fields.h"

#include <QString>
#include <QVariantMap>

namespace ekyc {

// One special number on offer, from the last search.
struct EKycAccountListModel : json_fields::JsonRecord<EKycAccountListModel> {
  qint64 index = 0;  // always 0
  QString accountNumber;
  QString fee;           // registration fee in VND as a decimal number; "0" when free
  QString feeOrigional;  // the undiscounted fee
  qint64 accountLength = 0;  // the answer's length group (3 to 12) that held the number

  static auto fields() {
    using namespace json_fields;
    using R = EKycAccountListModel;
    return std::tuple{integer("index", &R::index), text("accountNumber", &R::accountNumber), text("fee", &R::fee),
                      text("feeOrigional", &R::feeOrigional), integer("accountLength", &R::accountLength)};
  }
  bool operator==(const EKycAccountListModel&) const = default;
};

// One length group of a search result: a tab above the list of numbers.
struct EKycStepTwoSelectButtonModel : json_fields::JsonRecord<EKycStepTwoSelectButtonModel> {
  qint64 index = 0;  // position among the groups
  QString title;
  QString value;  // the length in decimal digits

  static auto fields() {
    using namespace json_fields;
    using R = EKycStepTwoSelectButtonModel;
    return std::tuple{integer("index", &R::index), text("title", &R::title), text("value", &R::value)};
  }
  QVariantMap toVariant() const {
    return {{QStringLiteral("index"), index}, {QStringLiteral("title"), title}, {QStringLiteral("value"), value}};
  }
  bool operator==(const EKycStepTwoSelectButtonModel&) const = default;
};

}  // namespace ekyc
