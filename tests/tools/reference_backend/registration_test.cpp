#include "backend_fixture.h"

namespace ekyc::backend::test {
namespace {

using BackendRegistration = BackendTest;

const std::vector<std::string> kRegistrationKeys = {"jwt",     "sessionToConfirmed", "phoneInput", "phoneDB",
                                                    "phoneT24", "lastStep",           "type",       "showData"};

TEST_F(BackendRegistration, NewApplicantConfirmsOtpAndGetsTokenAtStepOne) {
  const auto reply = postJson(kRegister, {{"phone", "0912345678"}, {"pid", "079195000002"},
                                          {"channel", "MOBILE_XRM/ios"}, {"partnerCode", ""}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(keysOf(reply.body), (std::vector<std::string>{"status", "code", "message", "path", "requestId", "data"}));
  EXPECT_EQ(keysOf(reply.body, "data"), kRegistrationKeys);
  const auto body = reply.parsed();
  EXPECT_EQ(body["status"], "SUCCESS");
  EXPECT_EQ(body["code"], "LEAD-01");
  EXPECT_EQ(body["path"], kRegister);
  EXPECT_FALSE(body["requestId"].get<std::string>().empty());
  EXPECT_EQ(body["data"]["phoneT24"], "0912345678");
  EXPECT_EQ(body["data"]["jwt"], "");

  const auto confirmed = confirm("079195000002", "0912345678", body["data"]["sessionToConfirmed"]);
  ASSERT_EQ(confirmed.status, 200) << confirmed.body;
  auto expectedKeys = kRegistrationKeys;
  expectedKeys.insert(expectedKeys.begin(), "id");
  EXPECT_EQ(keysOf(confirmed.body, "data"), expectedKeys);
  const auto data = confirmed.parsed()["data"];
  EXPECT_EQ(confirmed.parsed()["code"], "OTP-00");
  EXPECT_EQ(confirmed.parsed()["path"], kConfirm);  // the doubled slash is served as sent
  EXPECT_GT(data["id"].get<int>(), 0);
  EXPECT_FALSE(data["jwt"].get<std::string>().empty());
  EXPECT_EQ(data["lastStep"], "1");
  EXPECT_EQ(data["type"], "NORMAL");
}

TEST_F(BackendRegistration, ConfiguredIdNumbersTakeTheirOwnRoads) {
  // From data/applicants.json.
  const auto held = registerApplicant("001088000009", "0987000001");
  EXPECT_EQ(held["code"], "LEAD-09");
  EXPECT_EQ(held["data"]["phoneT24"], "0912345009");
  EXPECT_EQ(held["data"]["phoneInput"], "0987000001");

  const auto direct = registerApplicant("001088000003", "0987000003");
  EXPECT_EQ(direct["code"], "LEAD-03");
  EXPECT_EQ(direct["data"]["sessionToConfirmed"], "");
  const auto token = direct["data"]["jwt"].get<std::string>();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(get(std::string(kPrivate) + "get-lead", token).parsed()["data"]["phone"], "0987000003");

  struct Case {
    const char* pid;
    const char* code;
  };
  for (const auto& c : {Case{"001088000004", "LEAD-04"}, Case{"001088000005", "LEAD-05"}}) {
    const auto registration = registerApplicant(c.pid, "0987000004");
    ASSERT_EQ(registration["code"], "LEAD-01") << c.pid;
    const auto confirmed = confirm(c.pid, "0987000004", registration["data"]["sessionToConfirmed"]).parsed();
    EXPECT_EQ(confirmed["status"], "SUCCESS") << c.pid;
    EXPECT_EQ(confirmed["code"], c.code) << c.pid;
    EXPECT_EQ(confirmed["data"]["jwt"], "") << c.pid;
    EXPECT_FALSE(confirmed["message"].get<std::string>().empty()) << c.pid;
  }
}

TEST_F(BackendRegistration, OtherPhoneOnRecordAsksAndUpdatePhoneReplacesIt) {
  registerApplicant("001199000123", "0911111111");
  const auto other = registerApplicant("001199000123", "0922222222");
  EXPECT_EQ(other["code"], "LEAD-02");
  EXPECT_EQ(other["data"]["phoneDB"], "0911111111");
  EXPECT_EQ(other["data"]["sessionToConfirmed"], "");

  const auto updated = registerApplicant("001199000123", "0922222222", kUpdatePhone);
  EXPECT_EQ(updated["code"], "LEAD-01");
  EXPECT_EQ(updated["data"]["phoneT24"], "0922222222");
  // The resend goes through register with the new number: it must no longer ask.
  const auto resent = registerApplicant("001199000123", "0922222222");
  EXPECT_EQ(resent["code"], "LEAD-01");
  ASSERT_EQ(confirm("001199000123", "0922222222", resent["data"]["sessionToConfirmed"]).parsed()["code"], "OTP-00");
  EXPECT_EQ(registerApplicant("001199000123", "0911111111")["code"], "LEAD-02");
}

// Knowing an ID number is not enough to take over its application: the phone on record
// changes only when the new phone's code is confirmed, and then the lead starts again, so
// the new phone sees nothing gathered under the old one and the old phone's token is void.
TEST_F(BackendRegistration, AChangedPhoneStartsTheLeadAgainOnceItsCodeIsConfirmed) {
  const std::string pid = "079195000002", owner = "0912345678", other = "0987654321";
  const auto ownerToken = signIn(pid, owner);
  completeUpTo(ownerToken, "4-2");
  const auto uploads = stateDir_ / "uploads";
  const auto leadId = get(std::string(kPrivate) + "get-lead", ownerToken).parsed()["data"]["id"].get<int>();
  ASSERT_TRUE(std::filesystem::exists(uploads / std::to_string(leadId) / "front.jpg"));
  const auto ownersPendingCode = registerApplicant(pid, owner)["data"]["sessionToConfirmed"].get<std::string>();

  const auto change = registerApplicant(pid, other, kUpdatePhone);
  ASSERT_EQ(change["code"], "LEAD-01");
  EXPECT_EQ(confirm(pid, other, change["data"]["sessionToConfirmed"], "000000").parsed()["code"], "OTP-01");
  // Nothing changed yet: the owner goes on and is still asked for nothing.
  EXPECT_EQ(get(std::string(kPrivate) + "get-lead", ownerToken).parsed()["data"]["phone"], owner);
  EXPECT_EQ(registerApplicant(pid, owner)["code"], "LEAD-01");

  const auto resent = registerApplicant(pid, other);
  ASSERT_EQ(resent["code"], "LEAD-01") << "a resend for the waiting change";
  const auto confirmed = confirm(pid, other, resent["data"]["sessionToConfirmed"]).parsed();
  ASSERT_EQ(confirmed["code"], "OTP-00") << confirmed.dump();
  EXPECT_EQ(confirmed["data"]["lastStep"], "1");
  EXPECT_EQ(confirmed["data"]["type"], "NORMAL");
  const auto newToken = confirmed["data"]["jwt"].get<std::string>();

  const auto lead41 = get(std::string(kPrivate) + "get-lead", newToken).parsed()["data"];
  EXPECT_EQ(lead41["phone"], other);
  EXPECT_EQ(lead41["fullName"], "");
  EXPECT_EQ(lead41["residentialAddress"], "");
  const auto lead42 = get(std::string(kPrivate) + "leadInfo", newToken).parsed()["data"];
  EXPECT_EQ(lead42["answerQuestion"], "");
  EXPECT_EQ(lead42["userNameRegisterIxo"], "");
  EXPECT_FALSE(std::filesystem::exists(uploads / std::to_string(leadId)));
  EXPECT_EQ(post(std::string(kPrivate) + "registerOTP", "", newToken).parsed()["code"], "LEAD-11");

  // The old phone's token and its pending code are void; that phone is now the other one.
  EXPECT_EQ(get(std::string(kPrivate) + "get-lead", ownerToken).status, 401);
  EXPECT_NE(confirm(pid, owner, ownersPendingCode).parsed()["code"], "OTP-00");
  EXPECT_EQ(registerApplicant(pid, owner)["code"], "LEAD-02");
}

// The bank's number for an existing customer changes only at a branch.
TEST_F(BackendRegistration, UpdatePhoneLeavesTheBanksNumberAsItIs) {
  const auto changed = registerApplicant("001088000009", "0987000001", kUpdatePhone);
  EXPECT_EQ(changed["code"], "LEAD-09");
  EXPECT_EQ(changed["data"]["phoneT24"], "0912345009");
}

TEST_F(BackendRegistration, BadInputIsRefusedClearlyAndStoresNothing) {
  struct Case {
    std::string body;
    int http;
    const char* code;
  };
  const auto body = [](const char* phone, const char* pid) {
    return json{{"phone", phone}, {"pid", pid}, {"channel", "x"}, {"partnerCode", ""}}.dump();
  };
  const std::vector<Case> cases = {
      {body("1912345678", "001199000777"), 200, "REG-01"},
      {body("0012345678", "001199000777"), 200, "REG-01"},
      {body("091234567", "001199000777"), 200, "REG-01"},
      {body("0912345678", "0011990007"), 200, "REG-02"},
      {body("0912345678", "00119900077a"), 200, "REG-02"},
      {"{not json", 400, "REQ-01"},
      {"[1,2]", 400, "REQ-01"},
      {R"({"phone":"0912345678","channel":"x","partnerCode":""})", 400, "REQ-02"},
      {R"({"phone":"0912345678","pid":12,"channel":"x","partnerCode":""})", 400, "REQ-02"},
  };
  for (const auto& c : cases) {
    const auto reply = post(kRegister, c.body);
    EXPECT_EQ(reply.status, c.http) << c.body;
    const auto parsed = reply.parsed();
    EXPECT_EQ(parsed["status"], "FAIL") << c.body;
    EXPECT_EQ(parsed["code"], c.code) << c.body;
    EXPECT_FALSE(parsed["message"].get<std::string>().empty()) << c.body;
    // The client reads registration replies strictly: a business refusal still has "data".
    if (c.http == 200) {
      EXPECT_TRUE(parsed["data"].is_object()) << c.body;
    }
  }
  EXPECT_NE(post(kRegister, cases[7].body).parsed()["message"].get<std::string>().find("pid"), std::string::npos);
  // None of the refused requests created a lead with another phone.
  EXPECT_EQ(registerApplicant("001199000777", "0933333333")["code"], "LEAD-01");
}

}  // namespace
}  // namespace ekyc::backend::test
