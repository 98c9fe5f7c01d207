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

TEST_F(LogMaskingTest, SecretsNeverReachTheLog) {
  const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJsZWFkLTEifQ.c2lnbmF0dXJl");
  const QString otp = QStringLiteral("804271");
  const QByteArray withToken =
      QStringLiteral(R"({"status":"SUCCESS","code":"LEAD-04","message":"ok","data":{"jwt":"%1","lastStep":"2"}})")
          .arg(token)
          .toUtf8();

  // Registration that needs no OTP hands out the token.
  server.enqueueJson(200, withToken);
  EXPECT_EQ(run(StepOneApi::stepOneSubmit(QStringLiteral("0912345678"), QStringLiteral("001099012345"), {})).data.jwt,
            token);
  expectNoSecretLogged({token});
  EXPECT_TRUE(log.contains(QStringLiteral(R"("jwt":"***")")));
  EXPECT_TRUE(log.contains(QStringLiteral(R"("lastStep":"2")")));

  // Step 1 confirmation: the OTP goes out, the token comes back.
  log.clear();
  server.enqueueJson(200, withToken);
  run(StepOneApi::stepOneConfirmOtp(QStringLiteral("0912345678"), QStringLiteral("001099012345"), QStringLiteral("s1"),
                                    otp, {}));
  expectNoSecretLogged({token, otp});
  EXPECT_TRUE(log.contains(QStringLiteral(R"("sessionToConfirmed":"s1","otp":"***")")));

  // Final confirmation, with the token stored and sent; a server echoing it is masked too.
  storeToken(token);
  log.clear();
  server.enqueueJson(
      200, QStringLiteral(R"({"status":"SUCCESS","message":"%1","data":{"accountNumber":"1"}})").arg(token).toUtf8());
  run(StepFourApi::stepFourConfirmOtp(QStringLiteral("s4"), otp));
  expectNoSecretLogged({token, otp});
  EXPECT_EQ(server.last().header("Authorization"), ("Bearer " + token).toUtf8());
  EXPECT_EQ(server.last().body, R"({"sessionToConfirmed":"s4","otp":"804271"})");
}

TEST(MaskSecrets, EveryFormOfTheValueIsReplacedWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"otp":"123456"})", R"({"otp":"***"})"},
      {R"({"otp" : 123456, "a":1})", R"({"otp" : "***", "a":1})"},
      {R"({"jwt":"a\"b\\c","x":"y"})", R"({"jwt":"***","x":"y"})"},
      {R"({"data":{"JWT":"abc"}})", R"({"data":{"JWT":"***"}})"},
      {R"([{"otp":null}])", R"([{"otp":"***"}])"},
      {R"({"otpx":"1","phone":"0912"})", R"({"otpx":"1","phone":"0912"})"},
      {"<html>otp: 1</html>", "<html>otp: 1</html>"},
  };
  for (const auto& [line, masked] : cases) {
    EXPECT_EQ(maskSecrets(QString::fromUtf8(line)), QString::fromUtf8(masked)) << line;
  }
}

}  // namespace
}  // namespace ekyc::testing
