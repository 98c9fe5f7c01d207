#pragma once

#include "../apis/models/json_fields.h"

#include <QString>

namespace ekyc {

// One row of the static fee table.
struct FeeDetailModel : json_fields::JsonRecord<FeeDetailModel> {
  qint64 index = 0;
  QString packageName;
  QString packageNameDescription;
  QString fee;
  QString feeOrigional;
  QString example;  // lines separated by line feeds

  static auto fields() {
    using namespace json_fields;
    using R = FeeDetailModel;
    return std::tuple{integer("index", &R::index),
                      text("packageName", &R::packageName),
                      text("packageNameDescription", &R::packageNameDescription),
                      text("fee", &R::fee),
                      text("feeOrigional", &R::feeOrigional),
                      text("example", &R::example)};
  }
  bool operator==(const FeeDetailModel&) const = default;
};

}  // namespace ekyc
