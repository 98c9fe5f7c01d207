#pragma once

#include "apis/models/json_fields.h"
#include "province_fixture.h"
#include "recording_server.h"
#include "run_task.h"

#include <QByteArray>

namespace ekyc::testing {

using json_fields::Json;

// Runs a task without a value to its end (rethrowing its error).
inline void runVoidTask(QCoro::Task<void> task) {
  runTask([](QCoro::Task<void> inner) -> QCoro::Task<bool> {
    co_await std::move(inner);
    co_return true;
  }(std::move(task)));
}

inline QByteArray envelopeWith(const Json& data, const char* status = "SUCCESS", const char* message = "") {
  Json reply = {{"status", status}, {"code", "C-00"}, {"message", message}, {"path", "p"}, {"requestId", "r"},
                {"data", data}};
  return QByteArray::fromStdString(reply.dump());
}

inline QByteArray provinceReply() {
  Json reply = {{"status", "SUCCESS"}, {"code", "PRV-00"}, {"message", ""}, {"data", Json::parse(kProvinceTreeJson)}};
  return QByteArray::fromStdString(reply.dump());
}

// The lead as step 4.1 reads it: Hà Nội as permanent address, Hồ Chí Minh as current one.
inline Json lead41(const Json& overrides = Json::object()) {
  Json data = {{"id", 7},
               {"isEtb", "false"},
               {"phone", "0912345678"},
               {"gender", ""},
               {"residentialAddress", "Số 12 Liễu Giai"},
               {"residentialWard", "Phường Liễu Giai"},
               {"residentialWardCode", "00008"},
               {"residentialDistrict", "Quận Ba Đình"},
               {"residentialDistrictCode", "001"},
               {"residentialProvince", "Thành phố Hà Nội"},
               {"residentialProvinceCode", "01"},
               {"currentAddress", "45 Lê Thánh Tôn"},
               {"currentWard", "Phường Đa Kao"},
               {"currentWardCode", "26737"},
               {"currentDistrict", "Quận 1"},
               {"currentDistrictCode", "760"},
               {"currentProvince", "Thành phố Hồ Chí Minh"},
               {"currentProvinceCode", "79"},
               {"isUSCitizen", false},
               {"isUseCurAddress", true},
               {"uses", ""}};
  for (const auto& [key, value] : overrides.items()) data[key] = value;
  return data;
}

// The three replies of a step 4.1 load, in the order they are asked for.
inline void enqueueLoad41(RecordingServer& server, const Json& overrides = Json::object()) {
  server.enqueueJson(200, envelopeWith(lead41(overrides)));
  server.enqueueJson(200, provinceReply());
  server.enqueueJson(200, provinceReply());
}

}  // namespace ekyc::testing
