#include "app/app_config.h"
#include "app/config_loader.h"
#include "app/host/host_channels.h"
#include "app/notifier_registry.h"
#include "log_capture.h"
#include "step_one/ekyc_step_one_notifier.h"
#include "host_fixture.h"


#include <gtest/gtest.h>

namespace ekyc {
namespace {

// Runs getConfig against a scripted host and waits for it.
class ConfigLoadTest : public testing::HostFixture {
 protected:
  bool load(HostReply reply) {
    host.answer(QStringLiteral("config"), QStringLiteral("set_config"), std::move(reply));
    return testing::runTask(getConfig(&stepOne()));
  }
  bool loadText(const char* json) { return load(HostReply::success(QString::fromUtf8(json))); }

  EKycStepOneNotifier& stepOne() { return registry.get<EKycStepOneNotifier>(); }

  NotifierRegistry registry;
};

TEST_F(ConfigLoadTest, StoresEveryKeyAndThePartnerCode) {
  testing::LogCapture log;
  EXPECT_TRUE(loadText(R"({"partner_code":"P9","color":"#112233","device_type":"TABLET","logo":"https://b/l.png",)"
                       R"("referral_code":"R","campaign_id":"C","logo_ratio":2.5,"env":"pilot"})"));
  const auto& config = AppConfig::instance();
  EXPECT_EQ(stepOne().partnerCode(), QStringLiteral("P9"));
  EXPECT_EQ(config.partnerCode(), QStringLiteral("P9"));
  EXPECT_EQ(config.getColor(), 0xFF112233u);
  EXPECT_EQ(config.deviceType(), QStringLiteral("TABLET"));
  EXPECT_EQ(config.logo(), QStringLiteral("https://b/l.png"));
  EXPECT_EQ(config.referralCode(), QStringLiteral("R"));
  EXPECT_EQ(config.campaignId(), QStringLiteral("C"));
  EXPECT_EQ(config.logoRatio(), 2.5);
  EXPECT_EQ(config.environment(), BackendEnvironment::Pilot);
  ASSERT_GE(log.lines().size(), 3);
  EXPECT_EQ(log.lines()[0], QStringLiteral("EKYC SET-CONFIG start version 1.0.4"));
  EXPECT_TRUE(log.lines()[1].startsWith(QStringLiteral("SET-CONFIG result {\"partner_code\":\"P9\"")));
  EXPECT_TRUE(log.lines()[2].startsWith(QStringLiteral("SET-CONFIG\n_logo=https://b/l.png;")));
  ASSERT_EQ(host.calls().size(), 1);
  EXPECT_FALSE(host.calls()[0].argument.isValid());
}

TEST_F(ConfigLoadTest, LogoRatioKinds) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {R"({"logo_ratio":2})", 2.0},     {R"({"logo_ratio":2.5})", 2.5}, {R"({"logo_ratio":"2"})", 1.0},
      {R"({"logo_ratio":true})", 1.0},  {R"({})", std::nullopt},        {R"({"logo_ratio":null})", std::nullopt},
  };
  for (const auto& [json, ratio] : cases) {
    loadText(json);
    EXPECT_EQ(AppConfig::instance().logoRatio(), ratio) << json;
  }
}

TEST_F(ConfigLoadTest, MissingOrMalformedLogoGetsTheDefault) {
  loadText(R"({"logo":"bank.vn/logo.png"})");
  EXPECT_EQ(AppConfig::instance().logo(), AppConfig::instance().defaultLogoUrl());
  loadText(R"({})");
  EXPECT_EQ(AppConfig::instance().logo(), AppConfig::instance().defaultLogoUrl());
}

TEST_F(ConfigLoadTest, MalformedAnswerKeepsTheEarlierValues) {
  ASSERT_TRUE(loadText(R"({"partner_code":"KEEP","color":"#010203","env":"dev"})"));
  const HostReply malformed[] = {
      HostReply::success(QString()),                                  // empty text
      HostReply::success(QStringLiteral("not json")),                 //
      HostReply::success(QStringLiteral("[1,2]")),                    // not an object
      HostReply::success(QStringLiteral(R"({"color":123})")),         // wrong kind
      HostReply::success(QStringLiteral(R"({"partner_code":5})")),    // wrong kind before the partner code is set
      HostReply::success(QVariant()),                                 // no text at all
  };
  for (const auto& reply : malformed) {
    testing::LogCapture log;
    EXPECT_TRUE(load(reply)) << "the screen still rebuilds";
    EXPECT_TRUE(log.contains(QStringLiteral("SET-CONFIG error: ")));
    EXPECT_EQ(stepOne().partnerCode(), QStringLiteral("KEEP"));
    EXPECT_EQ(AppConfig::instance().getColor(), 0xFF010203u);
    EXPECT_EQ(AppConfig::instance().environment(), BackendEnvironment::Dev);
  }
}

TEST_F(ConfigLoadTest, AtFirstStartAMalformedAnswerLeavesTheModuleUnconfigured) {
  loadText("oops");
  EXPECT_FALSE(AppConfig::instance().logo()) << "no banner at all";
  EXPECT_EQ(AppConfig::instance().getColor(), AppConfig::kFallbackGreen);
  EXPECT_EQ(AppConfig::instance().environment(), BackendEnvironment::Prod);
}

TEST_F(ConfigLoadTest, AFailingChannelStoresAndLogsNothing) {
  for (const auto& reply : {HostReply::notImplemented(), HostReply::error(QStringLiteral("E"), QStringLiteral("boom"))}) {
    testing::LogCapture log;
    EXPECT_FALSE(load(reply));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("EKYC SET-CONFIG start version 1.0.4")});
    EXPECT_FALSE(AppConfig::instance().logo());
    EXPECT_TRUE(stepOne().partnerCode().isEmpty());
  }
}

}  // namespace
}  // namespace ekyc
