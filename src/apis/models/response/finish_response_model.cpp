/*
 * Builds the host's text by encoding the nested data twice.
 */
#include "finish_response_model.h"

namespace ekyc {

QString FinishResponseModel::toJsonString() const {
  json_fields::Json json = toJson();
  // {"cif":"1"} becomes "{\"cif\":\"1\"}"; the key keeps its place.
  json["data"] = data.toJson().dump();
  return QString::fromStdString(json.dump());
}

}  // namespace ekyc
