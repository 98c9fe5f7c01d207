/*
 * Holds the reply to a referrer lookup, with the referrer nested under the envelope's "data". An
 * unknown code need not fail the reading, because missing data yields a record of defaults.
 */
#pragma once

#include "base_response_model.h"

namespace ekyc {

// The referrer that owns a code; an empty name means no referrer has it.
struct DAOResponseData : json_fields::JsonRecord<DAOResponseData> {
  qint64 id = 0;
  // Absent, null and "" all end as an empty name, so one isEmpty() test covers them.
  QString name;
  QString area;
  QString deliveryPoint;
  QString deptLevel;
  QString deptParent;
  QString misId;
  // JSON keys are case-sensitive, so the capitals here and below must stay.
  QString HHCompany;
  QString HHBName;
  QString LDCoCode;

  static auto fields() {
    using namespace json_fields;
    using R = DAOResponseData;
    return std::tuple{integer("id", &R::id),
                      text("name", &R::name),
                      text("area", &R::area),
                      text("deliveryPoint", &R::deliveryPoint),
                      text("deptLevel", &R::deptLevel),
                      text("deptParent", &R::deptParent),
                      text("misId", &R::misId),
                      text("HHCompany", &R::HHCompany),
                      text("HHBName", &R::HHBName),
                      text("LDCoCode", &R::LDCoCode)};
  }
};

using DAOResponseModel = EnvelopedResponse<DAOResponseData>;

}  // namespace ekyc
