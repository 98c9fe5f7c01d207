#include "backend_fixture.h"
#include "logger.h"

#include "token_service.h"

#include <sstream>

namespace ekyc::backend::test {
namespace {

using BackendOtp = BackendTest;
using BackendTokens = BackendTest;

constexpr const char* kPid = "079195000002";
constexpr const char* kPhone = "0912345678";

std::string sessionOf(const json& registration) { return registration["data"]["sessionToConfirmed"]; }

TEST_F(BackendOtp, WrongCodeFailsWithMessageAndTheRightOneStillWorks) {
  const auto session = sessionOf(registerApplicant(kPid, kPhone));
  const auto wrong = confirm(kPid, kPhone, session, "000000").parsed();
  EXPECT_EQ(wrong["status"], "FAIL");
  EXPECT_EQ(wrong["code"], "OTP-01");
  EXPECT_FALSE(wrong["message"].get<std::string>().empty());
  EXPECT_EQ(confirm(kPid, kPhone, session).parsed()["status"], "SUCCESS");
  // A code works once.
  EXPECT_EQ(confirm(kPid, kPhone, session).parsed()["code"], "OTP-04");
}

TEST_F(BackendOtp, ExpiredCodeIsRefused) {
  const auto session = sessionOf(registerApplicant(kPid, kPhone));
  advanceClock(config_.otpTtl + std::chrono::seconds(1));
  EXPECT_EQ(confirm(kPid, kPhone, session).parsed()["code"], "OTP-02");
}

TEST_F(BackendOtp, TooManyWrongCodesLockTheSessionUntilANewCodeIsSent) {
  const auto session = sessionOf(registerApplicant(kPid, kPhone));
  for (int i = 1; i < config_.otpMaxAttempts; ++i) {
    EXPECT_EQ(confirm(kPid, kPhone, session, "111111").parsed()["code"], "OTP-01") << i;
  }
  EXPECT_EQ(confirm(kPid, kPhone, session, "111111").parsed()["code"], "OTP-03");
  EXPECT_EQ(confirm(kPid, kPhone, session).parsed()["code"], "OTP-03");
  const auto fresh = sessionOf(registerApplicant(kPid, kPhone));
  EXPECT_EQ(confirm(kPid, kPhone, fresh).parsed()["status"], "SUCCESS");
}

TEST_F(BackendOtp, ResendSupersedesTheEarlierSessionAndSessionsAreBoundToTheirApplicant) {
  const auto first = sessionOf(registerApplicant(kPid, kPhone));
  const auto second = sessionOf(registerApplicant(kPid, kPhone));
  EXPECT_EQ(confirm(kPid, kPhone, first).parsed()["code"], "OTP-04");
  EXPECT_EQ(confirm("001199000321", "0944444444", second).parsed()["code"], "OTP-04");
  EXPECT_EQ(confirm(kPid, kPhone, second).parsed()["status"], "SUCCESS");
}

TEST_F(BackendOtp, RandomCodesReachTheLogOnlyInDevelopmentMode) {
  auto config = baseConfig();
  config.fixedOtp.clear();
  startBackend(config);
  const auto session = sessionOf(registerApplicant(kPid, kPhone));
  const auto log = logText();
  const auto at = log.find("session=" + session + " code=");
  ASSERT_NE(at, std::string::npos) << log;
  const auto code = log.substr(at + session.size() + 14, 6);
  const auto confirmed = confirm(kPid, kPhone, session, code).parsed();
  ASSERT_EQ(confirmed["status"], "SUCCESS") << code;
  const auto token = confirmed["data"]["jwt"].get<std::string>();

  config.developmentMode = false;
  startBackend(config);
  const auto quietSession = sessionOf(registerApplicant(kPid, kPhone));
  get(std::string(kPrivate) + "get-lead", token);
  const auto laterLog = logText().substr(log.size());
  EXPECT_EQ(laterLog.find("DEV_OTP"), std::string::npos) << laterLog;
  EXPECT_EQ(laterLog.find(quietSession), std::string::npos);
  EXPECT_EQ(logText().find(token), std::string::npos) << "a bearer token reached the log";
}

TEST_F(BackendOtp, ARequestPathCannotForgeALogLine) {
  const auto reply = get("/tutorial%0ADEV_OTP:%20lead=1%20purpose=REGISTER%20session=forged%20code=000000%0D%1B");
  EXPECT_EQ(reply.status, 404);
  std::istringstream lines(logText());
  std::string line;
  bool requestLogged = false;
  while (std::getline(lines, line)) {
    if (line.find("session=forged") == std::string::npos) continue;
    const bool requestLine = line.rfind("REQUEST: ", 0) == 0;
    EXPECT_TRUE(requestLine || line.rfind("RESPONSE: ", 0) == 0) << "a line of its own: " << line;
    if (!requestLine) continue;
    requestLogged = true;
    EXPECT_NE(line.find("/tutorial\\nDEV_OTP: lead=1"), std::string::npos) << line;
    EXPECT_NE(line.find("code=000000\\r\\x1B from="), std::string::npos) << line;
  }
  EXPECT_TRUE(requestLogged);
}

// Line breaks beyond the ASCII ones: NEL (U+0085, and a lone 0x85 byte, NEL in Latin-1), the
// line and paragraph separators (U+2028, U+2029).
TEST_F(BackendOtp, UnicodeLineBreaksInARequestPathAreEscapedToo) {
  get("/tutorial%C2%85DEV_OTP:%20a%E2%80%A8DEV_OTP:%20b%E2%80%A9DEV_OTP:%20c%85DEV_OTP:%20d");
  const auto log = logText();
  const auto at = log.find("/tutorial\\u0085DEV_OTP: a\\u2028DEV_OTP: b\\u2029DEV_OTP: c\\x85DEV_OTP: d");
  EXPECT_NE(at, std::string::npos) << log;
  for (const std::string breakChar : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\x85"}) {
    EXPECT_EQ(log.find(breakChar), std::string::npos);
  }
  EXPECT_EQ(Logger::escaped("Nguyễn Văn Bình"), "Nguyễn Văn Bình") << "other text stays as it is";
}

// Each new code is a fresh budget of wrong codes, so codes are counted per ID number and per phone.
TEST_F(BackendOtp, CodesPerIdNumberAndPerPhoneAreLimitedWithinTheWindow) {
  const int limit = config_.otpIssueLimit;
  ASSERT_EQ(limit, 5);
  std::string lastSession;
  for (int i = 0; i < limit; ++i) {
    const auto sent = registerApplicant(kPid, kPhone);
    ASSERT_EQ(sent["code"], "LEAD-01") << i;
    lastSession = sessionOf(sent);
  }
  const auto refused = registerApplicant(kPid, kPhone);
  EXPECT_EQ(refused["status"], "FAIL");
  EXPECT_EQ(refused["code"], "OTP-06");
  EXPECT_EQ(refused["message"], "Quý khách đã yêu cầu gửi mã OTP quá số lần cho phép, vui lòng thử lại sau 60 phút.");
  EXPECT_EQ(refused["data"]["sessionToConfirmed"], "") << "registration replies are read strictly: data goes along";

  // Another ID number on the same phone is refused too; another phone is not.
  EXPECT_EQ(registerApplicant("001199000321", kPhone)["code"], "OTP-06");
  EXPECT_EQ(registerApplicant("001199000322", "0944444444")["code"], "LEAD-01");
  // The last code sent still works, and a new phone for the same ID number is no way round.
  EXPECT_EQ(confirm(kPid, kPhone, lastSession).parsed()["code"], "OTP-00");
  EXPECT_EQ(registerApplicant(kPid, "0955555555", kUpdatePhone)["code"], "OTP-06");

  advanceClock(std::chrono::minutes(30));
  EXPECT_EQ(registerApplicant("001199000321", kPhone)["message"],
            "Quý khách đã yêu cầu gửi mã OTP quá số lần cho phép, vui lòng thử lại sau 30 phút.");
  advanceClock(std::chrono::minutes(30));
  EXPECT_EQ(registerApplicant("001199000321", kPhone)["code"], "LEAD-01");
  EXPECT_EQ(registerApplicant(kPid, "0955555555", kUpdatePhone)["code"], "LEAD-01");
}

TEST_F(BackendOtp, TheFinalCodeHasItsOwnLimitBesideTheRegistrationOne) {
  const auto token = signIn(kPid, kPhone);
  completeUpTo(token, "4-2");
  const std::string registerOtp = std::string(kPrivate) + "registerOTP";
  for (int i = 0; i < config_.otpIssueLimit; ++i) {
    ASSERT_EQ(post(registerOtp, "", token).parsed()["code"], "OTP-05") << i;
  }
  const auto refused = post(registerOtp, "", token).parsed();
  EXPECT_EQ(refused["code"], "OTP-06");
  EXPECT_TRUE(refused["data"].is_object());
  EXPECT_EQ(registerApplicant(kPid, kPhone)["code"], "LEAD-01");

  auto config = baseConfig();
  config.otpIssueLimit = 20;
  startBackend(config);
  EXPECT_EQ(post(registerOtp, "", token).parsed()["code"], "OTP-05") << "a raised limit applies at once";
}

TEST_F(BackendOtp, FixedCodeNeedsDevelopmentMode) {
  BackendConfig config;
  config.stateDir = stateDir_;
  config.fixedOtp = "123456";
  EXPECT_FALSE(finaliseConfig(config).empty());
  config.developmentMode = true;
  EXPECT_EQ(finaliseConfig(config), "");
}

TEST_F(BackendTokens, PrivatePathsRefuseMissingBadForeignAndExpiredTokens) {
  const auto token = signIn(kPid, kPhone);
  const std::string path = std::string(kPrivate) + "get-lead";
  ASSERT_EQ(get(path, token).status, 200);

  const TokenService foreign(std::string(32, 'k'), std::chrono::hours(1));
  auto tampered = token;
  tampered[tampered.find('.') + 3] ^= 1;  // inside the payload: the signature no longer matches
  struct Case {
    std::string token;
    const char* code;
  };
  for (const auto& c : {Case{"", "AUTH-01"}, Case{"not-a-token", "AUTH-02"}, Case{tampered, "AUTH-02"},
                        Case{foreign.issue(1, 0, std::chrono::system_clock::now()), "AUTH-02"}}) {
    const auto reply = get(path, c.token);
    EXPECT_EQ(reply.status, 401) << c.token;
    EXPECT_EQ(reply.parsed()["status"], "FAIL") << c.token;
    EXPECT_EQ(reply.parsed()["code"], c.code) << c.token;
  }
  // Every private path is guarded, uploads and the final confirmation included.
  EXPECT_EQ(upload(std::string(kPrivate) + "pid/front", jpegBytes(), "").status, 401);
  EXPECT_EQ(post("//user-api/lead-auth/private/api/confirmOTP", "{}").status, 401);

  advanceClock(config_.tokenTtl + std::chrono::seconds(1));
  const auto expired = get(path, token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.parsed()["code"], "AUTH-03");
}

}  // namespace
}  // namespace ekyc::backend::test
