#include "backend_fixture.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace ekyc::backend::test {
namespace {

constexpr const char* kPid = "079195000002";
constexpr const char* kPhone = "0912345678";
const std::string kSearch = std::string(kPrivate) + "search/special-account";

// An applicant whose account is open, on a special number.
class BackendOpenedAccount : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    token_ = signIn(kPid, kPhone);
    number_ = search(token_)["data"]["vip6"][0]["account"].get<std::string>();
    ASSERT_EQ(postJson(std::string(kPrivate) + "select/special-account",
                       {{"accountNumber", number_}, {"isPhone", false}}, token_)
                  .parsed()["status"],
              "SUCCESS");
    completeUpTo(token_, "4-2", false);
    session_ = post(std::string(kPrivate) + "registerOTP", "", token_).parsed()["data"]["sessionToConfirmed"];
    finish_ = postJson(kFinalConfirm, {{"sessionToConfirmed", session_}, {"otp", kOtp}}, token_);
    ASSERT_EQ(finish_.parsed()["code"], "FIN-00") << finish_.body;
  }

  json search(const std::string& token) {
    return postJson(kSearch, {{"range", "3-6"}, {"suffix", "8888"}, {"isPhone", false}}, token).parsed();
  }

  std::string storedFile(const char* name) {
    const auto id = get(std::string(kPrivate) + "get-lead", token_).parsed()["data"]["id"].get<long long>();
    std::ifstream in(stateDir_ / "uploads" / std::to_string(id) / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  static constexpr const char* kFinalConfirm = "//user-api/lead-auth/private/api/confirmOTP";
  std::string token_;
  std::string number_;
  std::string session_;  // the final code's session
  Reply finish_;         // the answer that opened the account
};

void expectRefusedAsOpened(const Reply& reply, const std::string& what) {
  EXPECT_EQ(reply.status, 200) << what << ": " << reply.body;
  const auto body = reply.parsed();
  EXPECT_EQ(body["status"], "FAIL") << what;
  EXPECT_EQ(body["code"], "LEAD-12") << what;
  EXPECT_FALSE(body.value("message", "").empty()) << what;
  EXPECT_TRUE(body["data"].is_object()) << what << ": the client reads some of these replies strictly";
}

TEST_F(BackendOpenedAccount, EveryWritingEndpointRefusesAndTheRecordStaysAsOpened) {
  const std::string base = kPrivate;
  const auto before41 = get(base + "get-lead", token_).parsed()["data"];
  const auto before42 = get(base + "leadInfo", token_).parsed()["data"];
  const auto frontBefore = storedFile("front.jpg");
  ASSERT_FALSE(frontBefore.empty());

  struct Write {
    std::string what;
    std::function<Reply()> send;
  };
  const std::vector<Write> writes = {
      {"search", [&] { return postJson(kSearch, {{"range", "3-6"}, {"suffix", "6868"}, {"isPhone", false}}, token_); }},
      {"select", [&] { return postJson(base + "select/special-account", {{"accountNumber", kPhone}, {"isPhone", true}}, token_); }},
      {"release", [&] { return post(base + "un-selected/special-account", "", token_); }},
      {"front", [&] { return upload(base + "pid/front", jpegBytes(8192), token_); }},
      {"back", [&] { return upload(base + "pid/back", jpegBytes(8192), token_, "back.jpeg"); }},
      {"liveness", [&] { return upload(base + "pid/liveness", mp4Bytes(), token_, "liveness.mp4", "file/mp4"); }},
      {"4.1", [&] {
         auto body = fourPointOneBody();
         body["residentialAddress"] = "Số 99 Phố Khác";
         return postJson(base + "additional/information", body, token_);
       }},
      {"4.2", [&] {
         auto body = fourPointTwoBody();
         body["userNameRegisterIxo"] = "someone.else";
         return postJson(base + "stepFourSubmit", body, token_);
       }},
      {"final OTP", [&] { return post(base + "registerOTP", "", token_); }},
      {"final confirmation", [&] { return postJson(kFinalConfirm, {{"sessionToConfirmed", "x"}, {"otp", kOtp}}, token_); }},
      {"admin lead control", [&] {
         return postJson("/__admin/lead", {{"pid", kPid}, {"lastStep", "1"}, {"type", "NORMAL"}});
       }},
      {"update-phone", [&] {
         return postJson(kUpdatePhone, {{"phone", "0987654321"}, {"pid", kPid}, {"channel", "MOBILE_XRM/android"},
                                        {"partnerCode", ""}});
       }},
  };
  for (const auto& write : writes) expectRefusedAsOpened(write.send(), write.what);

  EXPECT_EQ(get(base + "get-lead", token_).parsed()["data"], before41);
  EXPECT_EQ(get(base + "leadInfo", token_).parsed()["data"], before42);
  EXPECT_EQ(before42["accountNumber"], number_);
  EXPECT_EQ(storedFile("front.jpg"), frontBefore);
  // The special number stays held by the opened account: nobody else is offered it.
  const auto other = signIn("001199000321", "0944444444");
  const auto offers = search(other)["data"]["vip6"];
  ASSERT_FALSE(offers.empty());
  for (const auto& offer : offers) EXPECT_NE(offer["account"], number_);

  // Reading goes on, and registering again still tells the applicant the account exists.
  EXPECT_EQ(get(base + "leadInfo", token_).parsed()["status"], "SUCCESS");
  const auto again = registerApplicant(kPid, kPhone);
  EXPECT_EQ(confirm(kPid, kPhone, again["data"]["sessionToConfirmed"]).parsed()["code"], "LEAD-04");
}

// A client that lost the answer to the confirmation that opened the account (or got it without
// its "status") sends it again: the same answer comes back. Nothing else gets it.
TEST_F(BackendOpenedAccount, TheConfirmationThatOpenedTheAccountSentAgainGetsTheSameAnswer) {
  const auto repeated = postJson(kFinalConfirm, {{"sessionToConfirmed", session_}, {"otp", kOtp}}, token_);
  ASSERT_EQ(repeated.status, 200) << repeated.body;
  EXPECT_EQ(repeated.parsed()["status"], "SUCCESS");
  EXPECT_EQ(repeated.parsed()["code"], "FIN-00");
  EXPECT_EQ(repeated.parsed()["data"], finish_.parsed()["data"]);
  EXPECT_EQ(keysOf(repeated.body, "data"), keysOf(finish_.body, "data"));
  EXPECT_NE(repeated.parsed()["requestId"], finish_.parsed()["requestId"]);

  const std::string wrongCode = std::string(kOtp) == "000000" ? "111111" : "000000";
  expectRefusedAsOpened(postJson(kFinalConfirm, {{"sessionToConfirmed", "x"}, {"otp", kOtp}}, token_), "another session");
  expectRefusedAsOpened(postJson(kFinalConfirm, {{"sessionToConfirmed", ""}, {"otp", kOtp}}, token_), "no session");
  expectRefusedAsOpened(postJson(kFinalConfirm, {{"sessionToConfirmed", session_}, {"otp", wrongCode}}, token_),
                        "another code");
  // Wrong codes count against the session as before the account was open: once it has had its
  // share, the right code no longer brings the answer back.
  for (int i = 1; i < 5; ++i) postJson(kFinalConfirm, {{"sessionToConfirmed", session_}, {"otp", wrongCode}}, token_);
  expectRefusedAsOpened(postJson(kFinalConfirm, {{"sessionToConfirmed", session_}, {"otp", kOtp}}, token_),
                        "the right code after five wrong ones");
  EXPECT_EQ(get(std::string(kPrivate) + "leadInfo", token_).parsed()["data"]["accountNumber"], number_);
}

}  // namespace
}  // namespace ekyc::backend::test
