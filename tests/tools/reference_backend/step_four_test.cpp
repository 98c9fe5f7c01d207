#include "backend_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ekyc::backend::test {
namespace {

const std::string kGetLead = std::string(kPrivate) + "get-lead";
const std::string kLeadInfo = std::string(kPrivate) + "leadInfo";
const std::string kFourOne = std::string(kPrivate) + "additional/information";
const std::string kFourTwo = std::string(kPrivate) + "stepFourSubmit";
const std::string kRegisterOtp = std::string(kPrivate) + "registerOTP";
const std::string kFinalConfirm = "//user-api/lead-auth/private/api/confirmOTP";
const std::string kProvinces = "/user-api/static/province/find-all?hasBranch=";

class BackendStepFour : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    token_ = signIn("079195000002", "0912345678");
  }
  std::string token_;
};

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(BackendStepFour, LeadRecordsCarryEveryMemberInWireOrderWithUnansweredDefaults) {
  const auto fortyOne = get(kGetLead, token_);
  EXPECT_EQ(keysOf(fortyOne.body, "data"),
            (std::vector<std::string>{
                "id", "lastStepName", "type", "channel", "isEtb", "daoSale", "t24FullName", "status", "phone", "pid",
                "email", "dob", "gender", "fullName", "residentialAddress", "residentialWard", "residentialWardCode",
                "residentialDistrict", "residentialDistrictCode", "residentialProvince", "residentialProvinceCode",
                "currentAddress", "currentWard", "currentWardCode", "currentDistrict", "currentDistrictCode",
                "currentProvince", "currentProvinceCode", "isUSCitizen", "isUseCurAddress", "uses", "createdDate",
                "updatedDate", "pidIssueDate", "pidIssueLoc"}));
  EXPECT_TRUE(fortyOne.parsed()["data"]["id"].is_number_integer());

  const auto fortyTwo = get(kLeadInfo, token_);
  const auto keys = keysOf(fortyTwo.body, "data");
  ASSERT_EQ(keys.size(), 70u);
  EXPECT_EQ(keys.front(), "id");
  EXPECT_EQ(keys[32], "accountNumber");
  EXPECT_EQ(keys[43], "isRegisterCard");
  EXPECT_EQ(keys.back(), "pidIssueLoc");
  const auto data = fortyTwo.parsed()["data"];
  EXPECT_TRUE(data["id"].is_string());
  EXPECT_TRUE(data["isRegisterCard"].is_null());
  EXPECT_TRUE(data["isRegisterCardVirtual"].is_null());
  EXPECT_EQ(data["isReceiveAtHome"], true);
  EXPECT_EQ(data["secretQuestion"], "SQM");
  EXPECT_EQ(data["isXRMUserNamelExist"], false);
}

TEST_F(BackendStepFour, ProvinceTreeComesWithAndWithoutBranches) {
  const auto withBranches = get(kProvinces + "true", token_).parsed();
  const auto without = get(kProvinces + "false").parsed();
  EXPECT_EQ(withBranches["status"], "SUCCESS");
  EXPECT_FALSE(withBranches.contains("path"));
  const auto& provinces = withBranches["data"]["provinceInfos"];
  ASSERT_GE(provinces.size(), 5u);
  EXPECT_EQ(provinces[0]["provinceName"], "Thành phố Hà Nội");
  std::size_t branches = 0;
  for (const auto& p : provinces) {
    branches += p["branchInfos"].size();
    for (const auto& d : p["districtsInfos"]) {
      branches += d["branchInfos"].size();
      EXPECT_FALSE(d["wardsInfos"].empty()) << d["districtName"];
    }
  }
  EXPECT_GT(branches, 5u);
  for (const auto& p : without["data"]["provinceInfos"]) {
    EXPECT_TRUE(p["branchInfos"].empty());
    for (const auto& d : p["districtsInfos"]) EXPECT_TRUE(d["branchInfos"].empty());
  }
  EXPECT_EQ(without["data"]["provinceInfos"].size(), provinces.size());
  EXPECT_EQ(get("/user-api/static/province/find-all").status, 400);
  EXPECT_EQ(get(kProvinces + "maybe").status, 400);
}

TEST_F(BackendStepFour, EveryProvinceIsListedAndSomeBranchesOnlyUnderTheirDistrict) {
  const auto provinces = get(kProvinces + "true", token_).parsed()["data"]["provinceInfos"];
  EXPECT_EQ(provinces.size(), 63u);
  std::size_t detailed = 0;
  std::size_t districtOnly = 0;
  for (const auto& p : provinces) {
    if (p["districtsInfos"].empty()) continue;
    ++detailed;
    for (const auto& d : p["districtsInfos"]) {
      EXPECT_FALSE(d["branchInfos"].empty()) << d["districtName"];
      for (const auto& b : d["branchInfos"]) {
        const bool inProvince = std::any_of(p["branchInfos"].begin(), p["branchInfos"].end(),
                                            [&](const auto& own) { return own["branchCode"] == b["branchCode"]; });
        districtOnly += inProvince ? 0 : 1;
      }
    }
  }
  EXPECT_GE(detailed, 5u);
  EXPECT_GE(districtOnly, 1u);
}

TEST_F(BackendStepFour, HeldStepFourDataComesWithTheLeadPerApplicant) {
  struct Case {
    const char* pid;
    const char* gender;
    const char* uses;
    bool sameAddress;
    const char* currentProvinceCode;
    const char* phone;
  };
  for (const Case c : {Case{"001088000011", "1", "SALARY", false, "79", "0912345011"},
                       Case{"001088000012", "0", "", true, "", "0912345012"},
                       Case{"001088000013", "", "CASH_FLOW", false, "56", "0912345013"},
                       Case{"001088000099", "", "", true, "", "0912345099"}}) {
    const auto token = signIn(c.pid, c.phone);
    const auto data = get(kGetLead, token).parsed()["data"];
    EXPECT_EQ(data["gender"], c.gender) << c.pid;
    EXPECT_EQ(data["uses"], c.uses) << c.pid;
    EXPECT_EQ(data["isUseCurAddress"], c.sameAddress) << c.pid;
    EXPECT_EQ(data["currentProvinceCode"], c.currentProvinceCode) << c.pid;
  }
}

TEST_F(BackendStepFour, CardsReferrersAndCardPictures) {
  const auto cards = get(std::string(kPrivate) + "cardInfo", token_).parsed()["data"]["cards"];
  ASSERT_EQ(cards.size(), 3u);
  const auto picture = get("/user-api/lead-auth/public/api/card/images?fileName=" +
                           cards[0]["urlImg"].get<std::string>());
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/png");
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  for (const auto* name : {"missing.png", "../applicants.json", "..%2Fapplicants.json"}) {
    EXPECT_EQ(get(std::string("/user-api/lead-auth/public/api/card/images?fileName=") + name).status, 404) << name;
  }

  const auto known = get(std::string(kPrivate) + "daoInfo?daoNumber=56789", token_).parsed();
  EXPECT_EQ(known["data"]["name"], "Võ Thị Hồng Nhung");
  const auto unknown = get(std::string(kPrivate) + "daoInfo?daoNumber=0000", token_).parsed();
  EXPECT_EQ(unknown["status"], "SUCCESS");
  EXPECT_EQ(unknown["data"]["name"], "");

  auto config = baseConfig();
  config.cardsOnOffer = 1;
  startBackend(config);
  EXPECT_EQ(get(std::string(kPrivate) + "cardInfo", token_).parsed()["data"]["cards"].size(), 1u);
}

TEST_F(BackendStepFour, SomeApplicantsAreOfferedOneOrTwoCardTypesWithTheirPicturesOnly) {
  for (const auto& [pid, count] : {std::pair{"001088000021", 1u}, std::pair{"001088000022", 2u}, std::pair{"079195000023", 3u}}) {
    const auto token = signIn(pid, "0912345" + std::string(pid).substr(9));
    const auto cards = get(std::string(kPrivate) + "cardInfo", token).parsed()["data"]["cards"];
    ASSERT_EQ(cards.size(), count) << pid;
    EXPECT_EQ(cards[0]["cardType"], "DEBIT_NAPAS") << pid;
    for (const auto& card : cards) {
      EXPECT_EQ(get("/user-api/lead-auth/public/api/card/images?fileName=" + card["urlImg"].get<std::string>()).status, 200);
    }
  }
}

TEST_F(BackendStepFour, AdditionalInformationIsCheckedThenStored) {
  completeUpTo(token_, "3-3");
  auto missing = fourPointOneBody();
  missing.erase("uses");
  const auto refused = postJson(kFourOne, missing, token_);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.parsed()["message"].get<std::string>().find("uses"), std::string::npos);

  auto badWard = fourPointOneBody();
  badWard["residentialWardCode"] = "26740";  // a ward of another district
  EXPECT_EQ(postJson(kFourOne, badWard, token_).parsed()["code"], "INF-03");
  auto badCurrent = fourPointOneBody();
  badCurrent["isUseCurAddress"] = false;
  EXPECT_EQ(postJson(kFourOne, badCurrent, token_).parsed()["code"], "INF-04");
  auto badGender = fourPointOneBody();
  badGender["gender"] = "";
  EXPECT_EQ(postJson(kFourOne, badGender, token_).parsed()["code"], "INF-01");
  // The names go to the account as written: they must be those of the codes.
  auto wrongName = fourPointOneBody();
  wrongName["residentialDistrict"] = "Quận Ba Đình";
  EXPECT_EQ(postJson(kFourOne, wrongName, token_).parsed()["code"], "INF-03");
  auto longStreet = fourPointOneBody();
  longStreet["residentialAddress"] = std::string(5'000, 'a');
  const auto tooLong = postJson(kFourOne, longStreet, token_).parsed();
  EXPECT_EQ(tooLong["code"], "REQ-06");
  EXPECT_NE(tooLong["message"].get<std::string>().find("residentialAddress"), std::string::npos);
  auto longestStreet = fourPointOneBody();
  longestStreet["residentialAddress"] = "Số " + std::string(197, 'a');  // 200 characters, "ố" is two bytes

  ASSERT_EQ(postJson(kFourOne, longestStreet, token_).parsed()["status"], "SUCCESS");
  ASSERT_EQ(postJson(kFourOne, fourPointOneBody(), token_).parsed()["status"], "SUCCESS");
  const auto lead = get(kGetLead, token_).parsed()["data"];
  EXPECT_EQ(lead["residentialWard"], "Phường Dịch Vọng");
  EXPECT_EQ(lead["uses"], "SALARY");
  EXPECT_EQ(lead["gender"], "1");
  EXPECT_EQ(get(kLeadInfo, token_).parsed()["data"]["lastStepCode"], "4-1");
}

TEST_F(BackendStepFour, ServicesAreCheckedAndTheSecurityAnswerIsKeptEncrypted) {
  completeUpTo(token_, "4-1");
  struct Case {
    const char* key;
    json value;
    const char* code;
  };
  for (const auto& c : {Case{"receiveCardBranchCode", "", "SVC-01"}, Case{"userNameRegisterIxo", "abc", "SVC-02"},
                        Case{"emailRegisterIxo", "binh@", "SVC-03"}, Case{"cardRegister", "GOLD", "SVC-04"},
                        Case{"answerQuestion", "", "SVC-06"}, Case{"receiveAtHomeWardsCode", "", "SVC-07"}}) {
    auto body = fourPointTwoBody();
    body[c.key] = c.value;
    EXPECT_EQ(postJson(kFourTwo, body, token_).parsed()["code"], c.code) << c.key;
  }
  // E-mail texts that used to drive a regular expression through one stack frame per
  // character (about 27 500 characters crashed it): a body that long is refused by its size,
  // a shorter text by the member's limit, and the rest take one pass.
  struct Email {
    std::string text;
    int http;
    const char* code;
  };
  for (const auto& [email, http, code] : std::vector<Email>{
           {std::string(27'500, 'a') + "@example.vn", 413, "REQ-413"},
           {std::string(10'000, 'a') + "@example.vn", 200, "REQ-06"},
           {"a@" + std::string(250, 'b'), 200, "SVC-03"},
           {std::string(120, 'a') + "@" + std::string(60, 'b') + "." + std::string(60, 'c'), 200, "SVC-00"},
           {"binh@example..vn", 200, "SVC-03"},
           {"binh tran@example.vn", 200, "SVC-03"},
           {"binh@@example.vn", 200, "SVC-03"}}) {
    auto body = fourPointTwoBody();
    body["emailRegisterIxo"] = email;
    const auto reply = postJson(kFourTwo, body, token_);
    ASSERT_EQ(reply.status, http) << email.size();
    EXPECT_EQ(reply.parsed()["code"], code) << email.substr(0, 40);
  }
  auto wrongWard = fourPointTwoBody();
  wrongWard["receiveAtHomeWards"] = "Phường Quan Hoa";
  EXPECT_EQ(postJson(kFourTwo, wrongWard, token_).parsed()["code"], "SVC-07");

  auto noCard = fourPointTwoBody();
  noCard["isRegisterCard"] = false;
  noCard["cardRegister"] = "";
  noCard["answerQuestion"] = "";
  noCard["receiveAtHomeWardsCode"] = "";
  EXPECT_EQ(postJson(kFourTwo, noCard, token_).parsed()["status"], "SUCCESS") << "no card: no card checks";

  ASSERT_EQ(postJson(kFourTwo, fourPointTwoBody(), token_).parsed()["status"], "SUCCESS");
  const auto lead = get(kLeadInfo, token_).parsed()["data"];
  EXPECT_EQ(lead["answerQuestion"], "Tên trường cấp một");
  EXPECT_EQ(lead["isRegisterCard"], true);
  EXPECT_EQ(lead["email"], "binh.tran@example.vn");
  EXPECT_EQ(lead["lastStepCode"], "4-2");
  backend_.reset();  // closes the database so that everything is on disk
  const auto db = config_.stateDir / "reference_backend.sqlite";
  const auto stored = fileText(db) + fileText(db.string() + "-wal");
  EXPECT_NE(stored.find("binh.tran95"), std::string::npos);
  EXPECT_EQ(stored.find("Tên trường cấp một"), std::string::npos);
}

TEST_F(BackendStepFour, FinalOtpOpensTheAccountWithACompleteFinishRecord) {
  EXPECT_EQ(post(kRegisterOtp, "", token_).parsed()["code"], "LEAD-11");
  EXPECT_TRUE(post(kRegisterOtp, "", token_).parsed()["data"].is_object());
  const auto offers = postJson(std::string(kPrivate) + "search/special-account",
                               {{"range", "3-6"}, {"suffix", "8888"}, {"isPhone", false}}, token_)
                          .parsed()["data"]["vip6"];
  std::string offered;
  std::string offeredFee;
  for (const auto& offer : offers) {
    if (offer["onlineFeeAmount"] != "0" && offered.empty()) {
      offered = offer["account"].get<std::string>();
      offeredFee = offer["onlineFeeAmount"].get<std::string>();
    }
  }
  ASSERT_FALSE(offered.empty()) << "a paid number on offer";
  ASSERT_EQ(postJson(std::string(kPrivate) + "select/special-account",
                     {{"accountNumber", offered}, {"isPhone", false}}, token_)
                .parsed()["status"],
            "SUCCESS");
  completeUpTo(token_, "4-2", false);

  const auto sent = post(kRegisterOtp, "", token_).parsed();
  ASSERT_EQ(sent["status"], "SUCCESS");
  const auto session = sent["data"]["sessionToConfirmed"].get<std::string>();
  const json wrong = {{"sessionToConfirmed", session}, {"otp", "999999"}};
  EXPECT_EQ(postJson(kFinalConfirm, wrong, token_).parsed()["code"], "OTP-01");

  const auto finish = postJson(kFinalConfirm, {{"sessionToConfirmed", session}, {"otp", kOtp}}, token_);
  ASSERT_EQ(finish.parsed()["status"], "SUCCESS") << finish.body;
  EXPECT_EQ(keysOf(finish.body, "data"),
            (std::vector<std::string>{"code", "message", "status", "cif", "accountNumber", "debitCardNumber",
                                      "dovUserName", "dovReason", "fee", "registerFATCAStatus", "updateCifStatus",
                                      "dovStatus", "van", "holdStatus", "timeOfHolding",
                                      "accountNumberTransactionId", "sessionId", "fullName", "cardName",
                                      "addressBranch", "addressReceiveCard"}));
  const auto data = finish.parsed()["data"];
  EXPECT_EQ(data["accountNumber"], offered);
  EXPECT_EQ(data["fee"], offeredFee);
  EXPECT_FALSE(data["van"].get<std::string>().empty());
  EXPECT_FALSE(data["timeOfHolding"].get<std::string>().empty());
  EXPECT_EQ(data["dovUserName"], "binh.tran95");
  EXPECT_EQ(data["fullName"], "TRẦN THỊ BÌNH");
  EXPECT_EQ(data["cardName"], "Thẻ ghi nợ quốc tế Visa");
  EXPECT_EQ(data["addressReceiveCard"],
            "Số 1 Trần Thái Tông, Phường Dịch Vọng, Quận Cầu Giấy, Thành phố Hà Nội");
  EXPECT_EQ(data["addressBranch"], "Chi nhánh Cầu Giấy, 165 Cầu Giấy, Phường Quan Hoa, Quận Cầu Giấy, Hà Nội");

  // The account is open: the same ID number is now an existing customer.
  const auto again = registerApplicant("079195000002", "0912345678");
  EXPECT_EQ(confirm("079195000002", "0912345678", again["data"]["sessionToConfirmed"]).parsed()["code"], "LEAD-04");
}

// The code and the opening are one write: a failure in between leaves the code usable.
TEST_F(BackendStepFour, TheFinalCodeIsUsedUpOnlyTogetherWithTheOpening) {
  completeUpTo(token_, "4-2");
  const auto session = post(std::string(kPrivate) + "registerOTP", "", token_).parsed()["data"]["sessionToConfirmed"];
  const auto db = config_.stateDir / "reference_backend.sqlite";
  const auto sql = [&](const char* statement) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    sqlite3_busy_timeout(handle, 5000);
    EXPECT_EQ(sqlite3_exec(handle, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    sqlite3_close(handle);
  };
  sql("CREATE TRIGGER opening_fails BEFORE UPDATE OF status ON leads WHEN NEW.status = 'COMPLETED' "
      "BEGIN SELECT RAISE(ABORT, 'disk gone'); END;");
  const auto failed = postJson(kFinalConfirm, {{"sessionToConfirmed", session}, {"otp", kOtp}}, token_);
  EXPECT_EQ(failed.status, 500) << failed.body;
  sql("DROP TRIGGER opening_fails;");
  const auto opened = postJson(kFinalConfirm, {{"sessionToConfirmed", session}, {"otp", kOtp}}, token_);
  EXPECT_EQ(opened.parsed()["code"], "FIN-00") << opened.body;
}

TEST_F(BackendStepFour, ContractAndHelpPagesAreHtml) {
  completeUpTo(token_, "3-1");
  const auto contract = get("/contract?token=" + token_);
  EXPECT_EQ(contract.status, 200);
  EXPECT_NE(contract.contentType.find("text/html"), std::string::npos);
  EXPECT_NE(contract.body.find("TRẦN THỊ BÌNH"), std::string::npos);
  EXPECT_NE(contract.body.find("079195000002"), std::string::npos);
  EXPECT_EQ(get("/contract?token=forged").status, 401);
  EXPECT_EQ(get("/contract").status, 401);
  const auto help = get("/tutorial");
  EXPECT_EQ(help.status, 200);
  EXPECT_NE(help.body.find("<html"), std::string::npos);
  const auto logo = get("/static/logo.png");
  EXPECT_EQ(logo.status, 200);
  EXPECT_EQ(logo.contentType, "image/png");
  EXPECT_EQ(logo.body.substr(1, 3), "PNG");
}

TEST_F(BackendStepFour, ContractEscapesWhatTheApplicantTyped) {
  completeUpTo(token_, "4-1");
  auto body = fourPointTwoBody();
  body["receiveCardBranchName"] = "<script>alert(1)</script>";
  ASSERT_EQ(postJson(kFourTwo, body, token_).parsed()["status"], "SUCCESS");
  const auto page = get("/contract?token=" + token_).body;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
}

}  // namespace
}  // namespace ekyc::backend::test
