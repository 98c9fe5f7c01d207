#pragma once

// Request bodies the reference backend accepts, shared by its tests and its load tool.
#include <nlohmann/json.hpp>

namespace ekyc::backend::test {

// A step 4.1 submit of an applicant in Hà Nội.
inline nlohmann::json sampleFourPointOneBody() {
  return {{"gender", "1"},
          {"isUSCitizen", false},
          {"residentialProvince", "Thành phố Hà Nội"},
          {"residentialProvinceCode", "01"},
          {"residentialDistrict", "Quận Cầu Giấy"},
          {"residentialDistrictCode", "005"},
          {"residentialWard", "Phường Dịch Vọng"},
          {"residentialWardCode", "00166"},
          {"residentialAddress", "Số 1 Trần Thái Tông"},
          {"isUseCurAddress", true},
          {"currentProvince", ""},
          {"currentDistrict", ""},
          {"currentWard", ""},
          {"currentProvinceCode", ""},
          {"currentDistrictCode", ""},
          {"currentWardCode", ""},
          {"currentAddress", ""},
          {"uses", "SALARY"}};
}

// A step 4.2 submit with a card delivered home, matching sampleFourPointOneBody.
inline nlohmann::json sampleFourPointTwoBody() {
  return {{"answerQuestion", "Tên trường cấp một"},
          {"cardRegister", "DEBIT_VISA"},
          {"daoCode", "1234"},
          {"email", ""},
          {"emailRegisterIxo", "binh.tran@example.vn"},
          {"isReceiveAtHome", true},
          {"isRegisterCard", true},
          {"isRegisterCardVirtual", false},
          {"receiveAtHomeDetail", "Số 1 Trần Thái Tông"},
          {"receiveAtHomeDistrict", "Quận Cầu Giấy"},
          {"receiveAtHomeDistrictCode", "005"},
          {"receiveAtHomeProvince", "Thành phố Hà Nội"},
          {"receiveAtHomeProvinceCode", "01"},
          {"receiveAtHomeWards", "Phường Dịch Vọng"},
          {"receiveAtHomeWardsCode", "00166"},
          {"receiveCardBranchCode", "HN005"},
          {"secretQuestion", "SQS"},
          {"userNameRegisterIxo", "binh.tran95"},
          {"receiveCardBranchAddress", "165 Cầu Giấy, Phường Quan Hoa, Quận Cầu Giấy, Hà Nội"},
          {"receiveCardBranchProvince", "Thành phố Hà Nội"},
          {"receiveCardBranchProvinceCode", "01"},
          {"receiveCardBranchDistrict", "Quận Cầu Giấy"},
          {"receiveCardBranchDistrictCode", "005"},
          {"receiveCardBranchName", "Chi nhánh Cầu Giấy"}};
}

}  // namespace ekyc::backend::test
