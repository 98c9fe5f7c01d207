#pragma once

#include "../../apis/models/json_fields.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace ekyc {

// One box of a row of exclusive choices: its position, the text shown and its code.
struct EKycCheckedButtonModel {
  int index = 0;
  QString name;
  QString tag;

  json_fields::Json toJson() const {
    json_fields::Json json;
    json["index"] = index;
    json["name"] = name.toStdString();
    json["tag"] = tag.toStdString();
    return json;
  }
  QVariantMap toVariant() const {
    return {{QStringLiteral("index"), index}, {QStringLiteral("name"), name}, {QStringLiteral("tag"), tag}};
  }
};

inline QVariantList toVariantList(const std::vector<EKycCheckedButtonModel>& items) {
  QVariantList list;
  for (const auto& item : items) list << item.toVariant();
  return list;
}

}  // namespace ekyc
