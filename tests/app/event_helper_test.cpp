#include "app/host/event_helper.h"
#include "app/host/host_channels.h"
#include "host_fixture.h"
#include "log_capture.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

class EventHelperTest : public testing::HostFixture {
 protected:
  QString lastEventText() const { return host.calls().constLast().argument.toString(); }
};

TEST_F(EventHelperTest, ExactTexts) {
  EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_ACCOUNT_INPUT"));
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": []})"));

  EventHelper::registerEvent(QStringLiteral("E"), QStringLiteral("account"), QStringLiteral("0912345678"));
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": [{"account": "0912345678"}]})"));

  EventHelper::registerEvent(QStringLiteral("E"), QStringLiteral("account"), QString());
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": []})"));
  EventHelper::registerEvent(QStringLiteral("E"), QString(), QStringLiteral("v"));
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": []})"));

  EventHelper::registerEvents(QStringLiteral("E"), {{QStringLiteral("k1"), QStringLiteral("v1")},
                                                    {QStringLiteral("k2"), QStringLiteral("Hà Nội")}});
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": [{"k1": "v1"},{"k2": "Hà Nội"}]})"));

  EventHelper::registerEvents(QStringLiteral("E"), {});
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": []})"));

  EXPECT_EQ(host.calls().constFirst().channel, QStringLiteral("event"));
  EXPECT_EQ(host.calls().constFirst().method, QStringLiteral("REGISTER_eKYC_ACCOUNT_INPUT"));
}

TEST_F(EventHelperTest, QuotesAndBackslashesAreEscapedSoTheTextStaysJson) {
  EventHelper::registerEvent(QStringLiteral("E"), QStringLiteral("na\"me"), QStringLiteral("C:\\a \"b\"\n"));
  EXPECT_EQ(lastEventText(), QStringLiteral(R"({"dataArray": [{"na\"me": "C:\\a \"b\"\n"}]})"));
}

TEST_F(EventHelperTest, EveryEventIsLogged) {
  testing::LogCapture log;
  EventHelper::registerEvent(QStringLiteral("E"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(log.lines(), QStringList{QStringLiteral(R"(LOG_EVENT {"dataArray": [{"k": "v"}]})")});
}

TEST_F(EventHelperTest, AFailingHostChangesNothing) {
  testing::LogCapture log;
  HostChannels::setBridge(nullptr);
  EventHelper::registerEventOnly(QStringLiteral("E1"));
  int failures = 0;
  CallbackHostBridge failing([&](const QString&, const QString&, const QVariant&, HostBridge::ReplyCallback reply) {
    ++failures;
    reply(HostReply::error(QStringLiteral("E"), QStringLiteral("host error")));
  });
  HostChannels::setBridge(&failing);
  EventHelper::registerEventOnly(QStringLiteral("E2"));
  EXPECT_EQ(failures, 1);
  // Every event is still logged, and the next one reaches a working host as usual.
  HostChannels::setBridge(&host);
  EventHelper::registerEvent(QStringLiteral("E3"), QStringLiteral("k"), QStringLiteral("v"));
  ASSERT_EQ(host.calls().size(), 1);
  EXPECT_EQ(host.calls()[0].method, QStringLiteral("E3"));
  EXPECT_EQ(log.count(QStringLiteral("LOG_EVENT")), 3);
}

}  // namespace
}  // namespace ekyc
