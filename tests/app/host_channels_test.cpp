#include "app/host/host_channels.h"
#include "host_fixture.h"
#include "log_capture.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <thread>

namespace ekyc {
namespace {

using HostChannelsTest = testing::HostFixture;
using testing::runTask;

TEST_F(HostChannelsTest, CloseIsAllowedOnlyByTheTextTrue) {
  const std::pair<HostReply, bool> cases[] = {
      {HostReply::success(QStringLiteral("true")), true},
      {HostReply::success(QStringLiteral("false")), false},
      {HostReply::success(QStringLiteral("TRUE")), false},
      {HostReply::success(true), false},
      {HostReply::success(QVariant()), false},
      {HostReply::error(QStringLiteral("E"), QStringLiteral("no")), false},
      {HostReply::notImplemented(), false},
  };
  for (const auto& [reply, allowed] : cases) {
    host.answer(QStringLiteral("close"), QStringLiteral("close"), reply);
    EXPECT_EQ(runTask(HostChannels::requestClose()), allowed);
  }
  const auto calls = host.callsOn(QStringLiteral("close"));
  ASSERT_FALSE(calls.isEmpty());
  EXPECT_EQ(calls[0].method, QStringLiteral("close"));
  EXPECT_EQ(calls[0].argument.toMap(), (QVariantMap{{QStringLiteral("data"), QStringLiteral("EKyc Closing")}}));
}

TEST_F(HostChannelsTest, SuccessAndEventArgumentShapes) {
  HostChannels::sendSuccess(QStringLiteral("{\"a\":1}"));
  HostChannels::sendEvent(QStringLiteral("SOME_EVENT"), QStringLiteral("{\"dataArray\": []}"));
  ASSERT_EQ(host.calls().size(), 2);
  EXPECT_EQ(host.calls()[0].channel, QStringLiteral("success"));
  EXPECT_EQ(host.calls()[0].method, QStringLiteral("success"));
  EXPECT_EQ(host.calls()[0].argument.toMap(), (QVariantMap{{QStringLiteral("data"), QStringLiteral("{\"a\":1}")}}));
  EXPECT_EQ(host.calls()[1].channel, QStringLiteral("event"));
  EXPECT_EQ(host.calls()[1].method, QStringLiteral("SOME_EVENT"));
  EXPECT_EQ(host.calls()[1].argument.toString(), QStringLiteral("{\"dataArray\": []}"));
}

TEST_F(HostChannelsTest, AnAnswerFromAnotherThreadResumesOnTheScreenThread) {
  CallbackHostBridge threaded([](const QString&, const QString&, const QVariant&, HostBridge::ReplyCallback reply) {
    std::thread([reply = std::move(reply)] { reply(HostReply::success(QStringLiteral("true"))); }).detach();
  });
  HostChannels::setBridge(&threaded);
  QThread* resumedOn = nullptr;
  const bool allowed = runTask([](QThread*& thread) -> QCoro::Task<bool> {
    const bool result = co_await HostChannels::requestClose();
    thread = QThread::currentThread();
    co_return result;
  }(resumedOn));
  EXPECT_TRUE(allowed);
  EXPECT_EQ(resumedOn, QThread::currentThread());
}

TEST_F(HostChannelsTest, ASecondAnswerIsIgnoredWithALogLine) {
  CallbackHostBridge twice([](const QString&, const QString&, const QVariant&, HostBridge::ReplyCallback reply) {
    reply(HostReply::success(QStringLiteral("true")));
    reply(HostReply::success(QStringLiteral("false")));
    std::thread([reply] { reply(HostReply::error(QStringLiteral("E"), QStringLiteral("late"))); }).join();
  });
  HostChannels::setBridge(&twice);
  testing::LogCapture log;
  EXPECT_TRUE(runTask(HostChannels::requestClose())) << "the first answer counts";
  QCoreApplication::processEvents();
  EXPECT_EQ(log.count(QStringLiteral("HOST: a second answer to close/close is ignored")), 2);
  // The channel still works afterwards.
  EXPECT_TRUE(runTask(HostChannels::requestClose()));
}

TEST_F(HostChannelsTest, WithoutABridgeEveryCallIsNotImplemented) {
  HostChannels::setBridge(nullptr);
  EXPECT_EQ(runTask(HostChannels::requestConfig()).kind, HostReply::Kind::NotImplemented);
  EXPECT_FALSE(runTask(HostChannels::requestClose()));
  // Fire-and-forget calls without a bridge are dropped, not kept for a bridge set later.
  HostChannels::sendEvent(QStringLiteral("E"), QString());
  HostChannels::sendSuccess(QStringLiteral("{}"));
  HostChannels::setBridge(&host);
  QCoreApplication::processEvents();
  EXPECT_TRUE(host.calls().isEmpty());
  HostChannels::sendEvent(QStringLiteral("E2"), QString());
  ASSERT_EQ(host.calls().size(), 1);
  EXPECT_EQ(host.calls()[0].method, QStringLiteral("E2"));
}

}  // namespace
}  // namespace ekyc
