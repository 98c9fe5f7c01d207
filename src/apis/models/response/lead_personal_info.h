#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// The applicant's person and addresses (permanent, or residential, and current), in the
// order both lead replies carry them.
struct LeadPersonalInfo {
  QString phone;
  QString pid;
  QString email;
  QString dob;
  QString gender;  // "0" male, "1" female, empty when unknown
  QString fullName;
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
    using R = LeadPersonalInfo;
    return std::tuple{text("phone", &R::phone),
                      text("pid", &R::pid),
                      text("email", &R::email),
                      text("dob", &R::dob),
                      text("gender", &R::gender),
                      text("fullName", &R::fullName),
                      text("residentialAddress", &R::residentialAddress),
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
