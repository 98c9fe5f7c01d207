/*
 * Serves the default decoding options and anchor grid as constant statics, which C++ initialises
 * once even when several threads make the first call.
 */
#include "ekyc_sdk/ai_service/models/anchor_option.h"
#include "ekyc_sdk/ai_service/models/options_face.h"

namespace ekyc_sdk {

OptionsFace init_options() { return OptionsFace{}; }

const OptionsFace& options() {
  static const OptionsFace instance = init_options();
  return instance;
}

AnchorOption init_anchors() { return AnchorOption{}; }

const AnchorOption& anchors() {
  static const AnchorOption instance = init_anchors();
  return instance;
}

}  // namespace ekyc_sdk
