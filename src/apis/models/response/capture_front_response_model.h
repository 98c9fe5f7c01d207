/*
 * Holds the reply to the front capture of the ID card: the common envelope with the card's details
 * nested under "data". Reading the reply fills the envelope first and then hands "data" to the
 * record here. Since absent or null data reads as an empty object, a reply without it still
 * succeeds and leaves empty texts and a zero code.
 */
#pragma once

#include "base_response_model.h"

namespace ekyc {

// What the backend read from the front of the ID card.
struct CaptureFrontResponseData : json_fields::JsonRecord<CaptureFrontResponseData> {
  QString pid;
  QString name;
  QString dob;
  QString address;
  // The only number in the record, unlike the text "code" of the envelope. A reply with "code":
  // "0" in its data fails as a whole, and an absent code cannot be told from 0.
  qint64 code = 0;
  QString croppedImage;
  QString doe;
  QString home;
  // This message and the requestId below belong to "data"; the envelope has its own members of the
  // same names, reached without going through `data`.
  QString message;
  QString nationality;
  QString phone;
  QString requestId;
  QString residentialDistrict;
  QString residentialDistrictCode;
  QString residentialProvince;
  QString residentialProvinceCode;
  QString residentialStreet;
  QString residentialWard;
  QString residentialWardCode;
  QString sessionId;
  QString sex;
  QString type;
  QString typeNew;

  // All rules are lenient about absence but not about kind: a missing "name" reads as empty, while
  // a numeric "name" makes the whole reply fail.
  static auto fields() {
    using namespace json_fields;
    using R = CaptureFrontResponseData;
    return std::tuple{text("pid", &R::pid),
                      text("name", &R::name),
                      text("dob", &R::dob),
                      text("address", &R::address),
                      integer("code", &R::code),
                      text("croppedImage", &R::croppedImage),
                      text("doe", &R::doe),
                      text("home", &R::home),
                      text("message", &R::message),
                      text("nationality", &R::nationality),
                      text("phone", &R::phone),
                      text("requestId", &R::requestId),
                      text("residentialDistrict", &R::residentialDistrict),
                      text("residentialDistrictCode", &R::residentialDistrictCode),
                      text("residentialProvince", &R::residentialProvince),
                      text("residentialProvinceCode", &R::residentialProvinceCode),
                      text("residentialStreet", &R::residentialStreet),
                      text("residentialWard", &R::residentialWard),
                      text("residentialWardCode", &R::residentialWardCode),
                      text("sessionId", &R::sessionId),
                      text("sex", &R::sex),
                      text("type", &R::type),
                      text("typeNew", &R::typeNew)};
  }
};

using CaptureFrontResponseModel = EnvelopedResponse<CaptureFrontResponseData>;

}  // namespace ekyc
