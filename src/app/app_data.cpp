#include "app_data.h"

namespace ekyc {

AppData& AppData::instance() {
  static AppData _shared;
  return _shared;
}

}  // namespace ekyc
