#include "apis/log_masking.h"

#include "api_test_fixture.h"
#include "apis/step_four_api.h"
#include "apis/step_one_api.h"

namespace ekyc::testing {
namespace {

class LogMaskingTest : public ApiTest {
 protected:
  void expectNoSecretLogged(const QStringList& secrets) {
    ASSERT_FALSE(log.lines().isEmpty());
    for (const QString& line : log.lines()) {
      EXPECT_TRUE(line.startsWith(QLatin1String("API_REQUEST: ")) || line.startsWith(QLatin1String("API_RESPONSE: ")))
          << line.toStdString();
      for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
  }
};

// Every call of the flow that carries a secret, one after the other, as a run logs them.
TEST_F(LogMaskingTest, SecretsNeverReachTheLogOfAWholeFlow) {
  const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJsZWFkLTEifQ.c2lnbmF0dXJl");
  const QString otp = QStringLiteral("804271");
  const QString session = QStringLiteral("sess-7f3a91c2");
  const QString finalSession = QStringLiteral("sess-final-42aa");
  const QString answer = QStringLiteral("Con mèo tên Mướp");
  const QStringList secrets{token, otp, session, finalSession, answer};
  const auto envelope = [](const QString& data) {
    return QStringLiteral(R"({"status":"SUCCESS","code":"LEAD-01","message":"ok","data":%1})").arg(data).toUtf8();
  };

  // Registration: the OTP session comes back.
  server.enqueueJson(200, envelope(QStringLiteral(R"({"sessionToConfirmed":"%1","phoneT24":"0912"})").arg(session)));
  run(StepOneApi::stepOneSubmit(QStringLiteral("0912345678"), QStringLiteral("001099012345"), {}));
  // Confirmation: session and OTP go out, the token comes back.
  server.enqueueJson(200, envelope(QStringLiteral(R"({"jwt":"%1","lastStep":"3-3"})").arg(token)));
  run(StepOneApi::stepOneConfirmOtp(QStringLiteral("0912345678"), QStringLiteral("001099012345"), session, otp, {}));
  EXPECT_EQ(server.last().body.count(session.toUtf8()), 1) << "the secrets themselves still go to the backend";
  storeToken(token);
  // Step 4.2: the security answer goes out, and a backend may echo it.
  FourPointTwoRequestModel services;
  services.isRegisterCardVirtual = true;
  services.secretQuestion = QStringLiteral("SQM");
  services.answerQuestion = answer;
  server.enqueueJson(200, envelope(QStringLiteral(R"({"answerQuestion":"%1"})").arg(answer)));
  run(StepFourApi::submitFourPointTwo(services));
  EXPECT_TRUE(server.last().body.contains(answer.toUtf8()));
  // The final OTP and its confirmation.
  server.enqueueJson(200, envelope(QStringLiteral(R"({"sessionToConfirmed":"%1"})").arg(finalSession)));
  run(StepFourApi::registerOTPFinalStep());
  server.enqueueJson(200, envelope(QStringLiteral(R"({"accountNumber":"1","echo":"%1"})").arg(token)));
  run(StepFourApi::stepFourConfirmOtp(finalSession, otp));
  EXPECT_EQ(server.last().header("Authorization"), ("Bearer " + token).toUtf8());

  expectNoSecretLogged(secrets);
  // Every line is still there, with its prefix: address, body (when one is sent) and two reply lines.
  EXPECT_EQ(log.count(QStringLiteral("API_REQUEST: ")), 9);
  EXPECT_EQ(log.count(QStringLiteral("API_RESPONSE: ")), 10);
  for (const char* member : {"jwt", "otp", "sessionToConfirmed", "answerQuestion"}) {
    EXPECT_TRUE(log.contains(QStringLiteral(R"("%1":"***")").arg(QString::fromLatin1(member)))) << member;
  }
  EXPECT_TRUE(log.contains(QStringLiteral(R"("lastStep":"3-3")"))) << "other members stay readable";
}

// The final reply names the session "sessionId"; it is the same secret as the OTP session.
TEST_F(LogMaskingTest, TheFinalRepliesSessionIdIsMasked) {
  const QString session = QStringLiteral("sess-final-42aa");
  server.enqueueJson(200, QStringLiteral(R"({"status":"SUCCESS","code":"","message":"","data":{"sessionId":"%1",)"
                                         R"("accountNumber":"0912345678"}})")
                              .arg(session)
                              .toUtf8());
  run(StepFourApi::stepFourConfirmOtp(session, QStringLiteral("804271")));
  expectNoSecretLogged({session});
  EXPECT_TRUE(log.contains(QStringLiteral(R"("sessionId":"***")")));
}

TEST(MaskSecrets, EveryFormOfTheValueIsReplacedWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"otp":"123456"})", R"({"otp":"***"})"},
      {R"({"otp" : 123456, "a":1})", R"({"otp" : "***", "a":1})"},
      {R"({"jwt":"a\"b\\c","x":"y"})", R"({"jwt":"***","x":"y"})"},
      {R"({"data":{"JWT":"abc"}})", R"({"data":{"JWT":"***"}})"},
      {R"([{"otp":null}])", R"([{"otp":"***"}])"},
      {R"({"otpx":"1","phone":"0912"})", R"({"otpx":"1","phone":"0912"})"},
      {R"({"sessionToConfirmed": "s-1","answerQuestion":"Mướp"})", R"({"sessionToConfirmed": "***","answerQuestion":"***"})"},
      {"<html>otp: 1</html>", "<html>otp: 1</html>"},
      // Any session or token member, whatever its name.
      {R"({"sessionId":"s-9","accountNumber":"1"})", R"({"sessionId":"***","accountNumber":"1"})"},
      {R"({"refresh_token":"r","otpSession":7,"id":"x"})", R"({"refresh_token":"***","otpSession":"***","id":"x"})"},
      // A line cut short inside a secret: masked to its end.
      {R"({"sessionId":"cut-sho)", R"({"sessionId":"***")"},
  };
  for (const auto& [line, masked] : cases) {
    EXPECT_EQ(maskSecrets(QString::fromUtf8(line)), QString::fromUtf8(masked)) << line;
  }
}

}  // namespace
}  // namespace ekyc::testing
