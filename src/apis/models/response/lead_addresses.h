#pragma once

#include <QString>

#include "../json_fields.h"

namespace ekyc {

// Permanent (residential) and current address of a lead, as both lead replies carry them.
struct LeadAddresses {
  QString residentialAddress;
  QString residentialWard;
  QString residentialWardCode;
  QString residentialDistrict;
  QString residentialDistrictCode;
  QString residentialProvince;
  QString residentialProvinceCode;
  QString currentAddress;
  QString currentWard;
  QString currentWardCode;
  QString currentDistrict;
  QString currentDistrictCode;
  QString currentProvince;
  QString currentProvinceCode;

  static auto fields() {
    using namespace json_fields;
    using R = LeadAddresses;
    return std::tuple{text("residentialAddress", &R::residentialAddress),
                      text("residentialWard", &R::residentialWard),
                      text("residentialWardCode", &R::residentialWardCode),
                      text("residentialDistrict", &R::residentialDistrict),
                      text("residentialDistrictCode", &R::residentialDistrictCode),
                      text("residentialProvince", &R::residentialProvince),
                      text("residentialProvinceCode", &R::residentialProvinceCode),
                      text("currentAddress", &R::currentAddress),
                      text("currentWard", &R::currentWard),
                      text("currentWardCode", &R::currentWardCode),
                      text("currentDistrict", &R::currentDistrict),
                      text("currentDistrictCode", &R::currentDistrictCode),
                      text("currentProvince", &R::currentProvince),
                      text("currentProvinceCode", &R::currentProvinceCode)};
  }
};

}  // namespace ekyc
