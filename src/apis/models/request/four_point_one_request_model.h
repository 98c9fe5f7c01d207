/*
 * Carries the applicant's answers of step 4.1 as a flat record of texts and two flags. Its
 * fields() list pairs each JSON key with a member, and the inherited fromJson and toJson both walk
 * that list. Nothing here checks the values or their combination; whoever fills the record does
 * that.
 */
#pragma once

#include "../json_fields.h"

#include <QString>

namespace ekyc {

// Body of the step 4.1 submit. The current-address keys go names first, codes after,
// unlike the residential ones.
struct FourPointOneRequestModel : json_fields::JsonRecord<FourPointOneRequestModel> {
  QString gender;  // "0" male, "1" female
  // Like every member here, it is written even when untouched: the body then holds false for a
  // flag and "" for a text, never a missing key.
  bool isUSCitizen = false;
  QString residentialProvince;
  QString residentialProvinceCode;
  QString residentialDistrict;
  QString residentialDistrictCode;
  QString residentialWard;
  QString residentialWardCode;
  QString residentialAddress;
  // Has no effect on the writing: the current-address members go out whichever way this is set.
  bool isUseCurAddress = false;
  QString currentProvince;
  QString currentDistrict;
  QString currentWard;
  QString currentProvinceCode;
  QString currentDistrictCode;
  QString currentWardCode;
  QString currentAddress;
  QString uses;  // "OTHER", "SALARY", "NATIONAL_PAYMENT", "INTERNATIONAL_PAYMENT" or "CASH_FLOW"

  // The order of this list, not that of the members above, is the order on the wire. A new member
  // must be added here too, or it is neither read nor written. Pairing a key with another QString
  // member still compiles, so check both halves of an entry.
  static auto fields() {
    using namespace json_fields;
    using R = FourPointOneRequestModel;
    return std::tuple{text("gender", &R::gender),
                      boolean("isUSCitizen", &R::isUSCitizen, false),
                      text("residentialProvince", &R::residentialProvince),
                      text("residentialProvinceCode", &R::residentialProvinceCode),
                      text("residentialDistrict", &R::residentialDistrict),
                      text("residentialDistrictCode", &R::residentialDistrictCode),
                      text("residentialWard", &R::residentialWard),
                      text("residentialWardCode", &R::residentialWardCode),
                      text("residentialAddress", &R::residentialAddress),
                      boolean("isUseCurAddress", &R::isUseCurAddress, false),
                      text("currentProvince", &R::currentProvince),
                      text("currentDistrict", &R::currentDistrict),
                      text("currentWard", &R::currentWard),
                      text("currentProvinceCode", &R::currentProvinceCode),
                      text("currentDistrictCode", &R::currentDistrictCode),
                      text("currentWardCode", &R::currentWardCode),
                      text("currentAddress", &R::currentAddress),
                      text("uses", &R::uses)};
  }
};

}  // namespace ekyc
