#include "apis/models/request/four_point_one_request_model.h"
#include "apis/models/request/four_point_two_request_model.h"
#include "apis/models/request/step_four_otp_confirm_request_model.h"
#include "apis/models/request/step_one_request_model.h"
#include "apis/models/request/step_two_request_models.h"
#include "apis/models/response/card_info_response_model.h"
#include "apis/models/response/finish_response_model.h"
#include "apis/models/response/lead_info_response_model.h"
#include "apis/models/response/lead_info_response_model_41.h"
#include "apis/models/response/province_response_model.h"
#include "apis/models/response/search_special_account_response_model.h"
#include "apis/models/response/step_one_confirm_otp_response_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace ekyc {
namespace {

using json_fields::Json;
using json_fields::JsonReadError;

Json parse(const char* text) { return Json::parse(text); }

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(ReadingRules, AbsentNullAndWrongKinds) {
  using namespace json_fields;
  const Json object = parse(R"({"s":"x","n":null,"i":7,"r":2.5,"b":true,"l":[1],"o":{}})");
  struct Case {
    const char* name;
    std::function<void()> read;
    bool fails;
  };
  const Case cases[] = {
      {"text absent", [&] { EXPECT_EQ(Text{}.read(object, "zz"), QString()); }, false},
      {"text null", [&] { EXPECT_EQ(Text{}.read(object, "n"), QString()); }, false},
      {"text string", [&] { EXPECT_EQ(Text{}.read(object, "s"), QStringLiteral("x")); }, false},
      {"text number", [&] { Text{}.read(object, "i"); }, true},
      {"text bool", [&] { Text{}.read(object, "b"); }, true},
      {"required absent", [&] { RequiredText{}.read(object, "zz"); }, true},
      {"required null", [&] { RequiredText{}.read(object, "n"); }, true},
      {"required number", [&] { RequiredText{}.read(object, "i"); }, true},
      {"bool default", [&] { EXPECT_TRUE(Bool{true}.read(object, "n")); }, false},
      {"bool text", [&] { Bool{false}.read(object, "s"); }, true},
      {"bool number", [&] { Bool{false}.read(object, "i"); }, true},
      {"bool or none absent", [&] { EXPECT_EQ(OptionalBool{}.read(object, "zz"), std::nullopt); }, false},
      {"bool or none true", [&] { EXPECT_EQ(OptionalBool{}.read(object, "b"), true); }, false},
      {"bool or none text", [&] { OptionalBool{}.read(object, "s"); }, true},
      {"integer real", [&] { Integer{}.read(object, "r"); }, true},
      {"integer text", [&] { Integer{}.read(object, "s"); }, true},
      {"real from integer", [&] { EXPECT_EQ(Real{}.read(object, "i"), 7.0); }, false},
      {"list not a list", [&] { TextList{}.read(object, "o"); }, true},
      {"list of the wrong kind", [&] { TextList{}.read(object, "l"); }, true},
      {"list null", [&] { EXPECT_TRUE(TextList{}.read(object, "n").isEmpty()); }, false},
  };
  for (const Case& c : cases) {
    if (c.fails) {
      EXPECT_THROW(c.read(), JsonReadError) << c.name;
    } else {
      EXPECT_NO_THROW(c.read()) << c.name;
    }
  }
}

TEST(ReadingRules, EnvelopeIsLenientAndNestedErrorsNameTheirPath) {
  const BaseResponseModel empty = BaseResponseModel::fromJson(parse("{}"));
  EXPECT_TRUE(empty.status.isEmpty() && empty.code.isEmpty() && empty.message.isEmpty() && empty.path.isEmpty() &&
              empty.requestId.isEmpty());
  try {
    ProvinceResponseModel::fromJson(
        parse(R"({"data":{"provinceInfos":[{},{"districtsInfos":[{"districtName":5}]}]}})"));
    FAIL() << "a number as district name was read";
  } catch (const JsonReadError& e) {
    EXPECT_STREQ(e.what(), "data: provinceInfos[1]: districtsInfos[0]: \"districtName\" is not a text");
  }
}

TEST(StrictRecords, RegistrationNeedsDataAndEnvelopeTexts) {
  EXPECT_THROW(StepOneResponseModel::fromJson(parse(R"({"status":"SUCCESS","code":"LEAD-01","message":""})")),
               JsonReadError);
  EXPECT_THROW(
      StepOneResponseModel::fromJson(parse(R"({"status":"SUCCESS","code":"LEAD-01","message":"","data":null})")),
      JsonReadError);
  EXPECT_THROW(StepOneResponseModel::fromJson(parse(R"({"status":"SUCCESS","code":"LEAD-01","data":{}})")),
               JsonReadError);
  const StepOneResponseModel ok = StepOneResponseModel::fromJson(
      parse(R"({"status":"SUCCESS","code":"LEAD-01","message":"","data":{"sessionToConfirmed":"s1"}})"));
  EXPECT_EQ(ok.data.sessionToConfirmed, QStringLiteral("s1"));
  EXPECT_FALSE(ok.data.showData);
  EXPECT_TRUE(ok.data.lastStep.isEmpty());
}

TEST(StrictRecords, SearchNeedsAllEnvelopeTextsAndReadsEmptyLists) {
  const char* withoutPath = R"({"status":"SUCCESS","code":"","message":"","requestId":"r"})";
  EXPECT_THROW(SearchSpecialAccountResponseModel::fromJson(parse(withoutPath)), JsonReadError);
  const SearchSpecialAccountResponseModel found = SearchSpecialAccountResponseModel::fromJson(parse(
      R"({"status":"SUCCESS","code":"","message":"","path":"p","requestId":"r","data":{"vip5":null,"vip7":[],
          "vip6":[{"account":"123456","vatAmount":1100.5},{"account":"654321","vatAmount":2},{"account":"1"}]}})"));
  EXPECT_TRUE(found.data.vip5.empty());
  EXPECT_TRUE(found.data.vip7.empty());
  ASSERT_EQ(found.data.vip6.size(), 3u);
  EXPECT_EQ(found.data.vip6[0].vatAmount, 1100.5);
  EXPECT_EQ(found.data.vip6[1].vatAmount, 2.0);
  EXPECT_EQ(found.data.vip6[2].vatAmount, 0.0);
  EXPECT_EQ(
      found.data.vip6[2].toJson().dump(),
      R"({"account":"1","onlineFeeAmount":"","offlineFeeAmount":"","feeCurrency":"","vatAmount":0.0,"vipCode":""})");
}

TEST(Defaults, ConfirmOtpWithoutDataIsAnEmptyRecord) {
  const StepOneConfirmOTPResponseModel reply =
      StepOneConfirmOTPResponseModel::fromJson(parse(R"({"status":"FAIL","code":"LEAD-05"})"));
  EXPECT_EQ(reply.data.id, 0);
  EXPECT_TRUE(reply.data.jwt.isEmpty());
  EXPECT_EQ(keysOf(reply.toJson()),
            (std::vector<std::string>{"status", "code", "message", "path", "requestId", "data"}));
  EXPECT_EQ(keysOf(reply.toJson()["data"]).front(), "id");
}

TEST(Defaults, TheTwoLeadRecordsDiffer) {
  const Json empty = parse(R"({"data":{}})");
  const LeadInfoResponseModel41 lead41 = LeadInfoResponseModel41::fromJson(empty);
  const LeadInfoResponseModel lead42 = LeadInfoResponseModel::fromJson(empty);
  EXPECT_EQ(lead41.data.id, 0);
  EXPECT_TRUE(lead41.data.isUseCurAddress);
  EXPECT_FALSE(lead41.data.isUSCitizen);
  EXPECT_FALSE(lead42.data.isUseCurAddress);
  EXPECT_EQ(lead42.data.isRegisterCard, std::nullopt);
  EXPECT_EQ(lead42.data.isRegisterCardVirtual, std::nullopt);
  EXPECT_TRUE(lead42.data.isReceiveAtHome);
  EXPECT_EQ(lead42.data.secretQuestion, QStringLiteral("SQM"));
  EXPECT_FALSE(lead42.data.isXRMUserNamelExist);

  const LeadInfoResponseModel set = LeadInfoResponseModel::fromJson(parse(
      R"({"data":{"id":"77","isRegisterCard":false,"isReceiveAtHome":false,"secretQuestion":"SQS","isUseCurAddress":true}})"));
  EXPECT_EQ(set.data.id, QStringLiteral("77"));
  EXPECT_EQ(set.data.isRegisterCard, false);
  EXPECT_FALSE(set.data.isReceiveAtHome);
  EXPECT_EQ(set.data.secretQuestion, QStringLiteral("SQS"));
  EXPECT_TRUE(set.data.isUseCurAddress);

  // Both write the person and the addresses in the middle, where they read them.
  const std::vector<std::string> keys41 = keysOf(lead41.toJson()["data"]);
  const std::vector<std::string> keys42 = keysOf(lead42.toJson()["data"]);
  ASSERT_EQ(keys41.size(), 35u);
  EXPECT_EQ(std::vector<std::string>(keys41.begin() + 7, keys41.begin() + 16),
            (std::vector<std::string>{"status", "phone", "pid", "email", "dob", "gender", "fullName",
                                      "residentialAddress", "residentialWard"}));
  EXPECT_EQ(keys41.back(), "pidIssueLoc");
  EXPECT_EQ(std::vector<std::string>(keys42.begin() + 9, keys42.begin() + 17),
            (std::vector<std::string>{"kss2Status", "phone", "pid", "email", "dob", "gender", "fullName",
                                      "residentialAddress"}));
  EXPECT_EQ(keys42[30], "createdDate");
  EXPECT_EQ(keys42.back(), "pidIssueLoc");

  EXPECT_EQ(LeadInfoResponseModel41::fromJson(parse(R"({"data":{"id":42,"isUseCurAddress":false}})")).data.id, 42);
  EXPECT_THROW(LeadInfoResponseModel41::fromJson(parse(R"({"data":{"id":"42"}})")), JsonReadError);
  EXPECT_THROW(LeadInfoResponseModel::fromJson(parse(R"({"data":{"id":42}})")), JsonReadError);
  EXPECT_THROW(LeadInfoResponseModel::fromJson(parse(R"({"data":{"isRegisterCard":"true"}})")), JsonReadError);
}

TEST(Defaults, ProvinceAndFinishReplies) {
  EXPECT_TRUE(ProvinceResponseModel::fromJson(parse(R"({"status":"SUCCESS","data":null})")).data.provinceInfos.empty());
  const ProvinceResponseModel tree = ProvinceResponseModel::fromJson(parse(
      R"({"status":"SUCCESS","data":{"provinceInfos":[{"provinceName":"Hà Nội","provinceCode":"01",
          "districtsInfos":[{"districtName":"Ba Đình","wardsInfos":[{"wardName":"Phúc Xá"}],"branchInfos":null}],
          "branchInfos":[{"branchName":"CN Hà Nội","branchCode":"001"}]}]}})"));
  ASSERT_EQ(tree.data.provinceInfos.size(), 1u);
  const ProvinceInfos& province = tree.data.provinceInfos[0];
  EXPECT_EQ(province.districtsInfos.at(0).wardsInfos.at(0).wardName, QStringLiteral("Phúc Xá"));
  EXPECT_TRUE(province.districtsInfos.at(0).branchInfos.empty());
  EXPECT_EQ(province.branchInfos.at(0).branchCode, QStringLiteral("001"));
  EXPECT_EQ(keysOf(tree.toJson()), (std::vector<std::string>{"status", "code", "message", "data"}));

  EXPECT_TRUE(FinishResponseModel::fromJson(parse(R"({"status":"SUCCESS"})")).path.isEmpty());
}

TEST(EKycCardReading, StopsAtAWrongKindAndKeepsWhatCameBefore) {
  const CardInfoResponseModel reply = CardInfoResponseModel::fromJson(parse(
      R"({"status":"SUCCESS","data":{"cards":[
          {"descriptionNew":[{"content":["Miễn phí","Hoàn tiền"],"title":"Ưu đãi"}],"cardType":"VISA","title":5,
           "subTitle":"s","urlImg":"visa.png"},
          {"cardType":"MASTER","title":"Master","description":[1,"a",null],"instructionLink":"l"}]}})"));
  ASSERT_EQ(reply.data.lstCard.size(), 2u);
  const EKycCard& odd = reply.data.lstCard[0];
  ASSERT_EQ(odd.descriptionNew.size(), 1u);
  EXPECT_EQ(odd.descriptionNew[0].content, QStringList({QStringLiteral("Miễn phí"), QStringLiteral("Hoàn tiền")}));
  EXPECT_EQ(odd.cardType, QStringLiteral("VISA"));
  EXPECT_EQ(odd.title, std::nullopt);
  EXPECT_EQ(odd.subTitle, std::nullopt);
  EXPECT_EQ(odd.urlImg, std::nullopt);
  const Json written = odd.toJson();
  EXPECT_EQ(written["descriptionNew"].dump(), R"([{"title":"Ưu đãi","content":["Miễn phí","Hoàn tiền"]}])");
  EXPECT_EQ(written["cardType"], "VISA");
  EXPECT_TRUE(written["title"].is_null());
  EXPECT_TRUE(written["instructionLink"].is_null());

  const EKycCard& full = reply.data.lstCard[1];
  EXPECT_TRUE(full.descriptionNew.empty());
  EXPECT_EQ(full.title, QStringLiteral("Master"));
  EXPECT_EQ(full.subTitle, QString());
  EXPECT_EQ(full.description->dump(), R"([1,"a",null])");
  EXPECT_EQ(full.instructionLink, QStringLiteral("l"));

  EXPECT_TRUE(CardInfoResponseModel::fromJson(parse(R"({"data":{}})")).data.lstCard.empty());
  // A fault inside "descriptionNew" itself is not forgiven.
  EXPECT_THROW(CardInfoResponseModel::fromJson(parse(R"({"data":{"cards":[{"descriptionNew":[{"content":[1]}]}]}})")),
               JsonReadError);
  EXPECT_THROW(CardInfoResponseModel::fromJson(parse(R"({"data":{"cards":[7]}})")), JsonReadError);
}

TEST(RequestBodies, CompactInTheListedOrder) {
  StepOneConfirmOTPRequestModel confirm;
  confirm.phone = QStringLiteral("0912345678");
  confirm.pid = QStringLiteral("001099012345");
  confirm.channel = QStringLiteral("MOBILE_XRM/android");
  confirm.sessionToConfirmed = QStringLiteral("sess");
  confirm.otp = QStringLiteral("112233");
  EXPECT_EQ(
      confirm.toJson().dump(),
      R"({"phone":"0912345678","pid":"001099012345","channel":"MOBILE_XRM/android","sessionToConfirmed":"sess","otp":"112233","partnerCode":""})");

  SearchSpecialAccountRequestModel search;
  search.range = QStringLiteral("VIP5");
  search.suffix = QStringLiteral("68");
  EXPECT_EQ(search.toJson().dump(), R"({"range":"VIP5","suffix":"68","isPhone":false})");

  FourPointOneRequestModel one;
  one.gender = QStringLiteral("1");
  one.isUseCurAddress = true;
  one.currentAddress = QStringLiteral("12 Lý Thái Tổ");
  EXPECT_EQ(keysOf(one.toJson()),
            (std::vector<std::string>{"gender", "isUSCitizen", "residentialProvince", "residentialProvinceCode",
                                      "residentialDistrict", "residentialDistrictCode", "residentialWard",
                                      "residentialWardCode", "residentialAddress", "isUseCurAddress", "currentProvince",
                                      "currentDistrict", "currentWard", "currentProvinceCode", "currentDistrictCode",
                                      "currentWardCode", "currentAddress", "uses"}));
  EXPECT_NE(one.toJson().dump().find(R"("currentAddress":"12 Lý Thái Tổ")"), std::string::npos);

  EXPECT_EQ(keysOf(FourPointTwoRequestModel{}.toJson()), (std::vector<std::string>{"answerQuestion",
                                                                                   "cardRegister",
                                                                                   "daoCode",
                                                                                   "email",
                                                                                   "emailRegisterIxo",
                                                                                   "isReceiveAtHome",
                                                                                   "isRegisterCard",
                                                                                   "isRegisterCardVirtual",
                                                                                   "receiveAtHomeDetail",
                                                                                   "receiveAtHomeDistrict",
                                                                                   "receiveAtHomeDistrictCode",
                                                                                   "receiveAtHomeProvince",
                                                                                   "receiveAtHomeProvinceCode",
                                                                                   "receiveAtHomeWards",
                                                                                   "receiveAtHomeWardsCode",
                                                                                   "receiveCardBranchCode",
                                                                                   "secretQuestion",
                                                                                   "userNameRegisterIxo",
                                                                                   "receiveCardBranchAddress",
                                                                                   "receiveCardBranchProvince",
                                                                                   "receiveCardBranchProvinceCode",
                                                                                   "receiveCardBranchDistrict",
                                                                                   "receiveCardBranchDistrictCode",
                                                                                   "receiveCardBranchName"}));

  StepFourOTPConfirmRequestModel final;
  final.sessionToConfirmed = QStringLiteral("s");
  final.otp = QStringLiteral("000111");
  EXPECT_EQ(final.toJson().dump(), R"({"sessionToConfirmed":"s","otp":"000111"})");
}

TEST(FinishResponse, SuccessTextEncodesTheDataTwice) {
  const FinishResponseModel reply = FinishResponseModel::fromJson(parse(
      R"({"status":"SUCCESS","code":"00","message":"Thành công","data":{"accountNumber":"123","fullName":"Nguyễn Văn A"}})"));
  const Json outer = Json::parse(reply.toJsonString().toStdString());
  EXPECT_EQ(keysOf(outer), (std::vector<std::string>{"status", "code", "message", "path", "requestId", "data"}));
  EXPECT_EQ(outer["status"], "SUCCESS");
  ASSERT_TRUE(outer["data"].is_string());
  const Json inner = Json::parse(outer["data"].get<std::string>());
  const std::vector<std::string> keys = keysOf(inner);
  ASSERT_EQ(keys.size(), 21u);
  EXPECT_EQ(keys[0], "code");
  EXPECT_EQ(keys[4], "accountNumber");
  EXPECT_EQ(keys[20], "addressReceiveCard");
  EXPECT_EQ(inner["accountNumber"], "123");
  EXPECT_EQ(inner["fullName"], "Nguyễn Văn A");
  EXPECT_TRUE(reply.toJsonString().startsWith(QStringLiteral(R"({"status":"SUCCESS","code":"00","message":)")));
}

}  // namespace
}  // namespace ekyc
