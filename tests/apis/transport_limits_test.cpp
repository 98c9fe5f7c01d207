#include "api_test_fixture.h"
#include "app/build_config.h"
#include "apis/network_transport.h"
#include "apis/transport_security.h"
#include "loopback_guard.h"
#include "raw_peer.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <string>

namespace ekyc::testing {
namespace {

// Peak resident memory of this process in KiB ("VmHWM"), or the current one ("VmRSS").
long long statusKib(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ')[0].toLongLong();
  }
  return -1;
}

// From now on the peak is measured afresh.
bool resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

class TransportLimitsTest : public ApiTest {
 protected:
  void pointAt(const RawPeer& peer) { ApiHelper::setBaseUrlOverride(QString::fromStdString(peer.baseUrl())); }
  void TearDown() override {
    setRequestTimeout(std::nullopt);
    setTransportSecurity({});
    ApiTest::TearDown();
  }
};

// Exactly these bytes, nothing of the transport's own: Host first, the module's headers in
// their order (an empty value as "Name: "), the length, "Connection: close", the "//" kept.
TEST_F(TransportLimitsTest, TheRequestGoesOutByteForByte) {
  std::string head;
  std::string body;
  RawPeer peer([&](RawPeer::Connection& c) {
    head = c.readHead();
    body.resize(static_cast<size_t>(contentLength(head)));
    c.readBody(static_cast<long long>(body.size()));
    c.writeAll("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  });
  pointAt(peer);
  run(ApiHelper::post(QStringLiteral("/user-api/x?a=1"), QStringLiteral(R"({"k":"v"})")));
  const std::string host = QUrl(QString::fromStdString(peer.baseUrl())).authority().toStdString();
  EXPECT_EQ(head, "POST //user-api/x?a=1 HTTP/1.1\r\nHost: " + host +
                      "\r\nContent-Type: application/json; charset=utf-8\r\nclientId: MOBILE_XRM/android\r\n"
                      "partnerCode: \r\ncampaignCode: \r\nlang: vi\r\nchannel: SDK\r\ndeviceType: MOBILE\r\n"
                      "Content-Length: 9\r\nConnection: close\r\n\r\n");
}

// A chunk size the reader must not trust: one that never arrives ends when nothing more moves,
// one past 64 bits at once; neither freezes the screen thread or grows memory.
TEST_F(TransportLimitsTest, AChunkSizeThatCannotBeTrustedFailsTheRequest) {
  setRequestTimeout(std::chrono::milliseconds(300));
  for (const char* size : {"7fffffffffffffff", "10000000000000000"}) {
    RawPeer peer([size](RawPeer::Connection& c) {
      c.readHead();
      c.writeAll(std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + size + "\r\n{}");
      c.waitForClose();
    });
    pointAt(peer);
    const ApiError error = runFailing(ApiHelper::get(QStringLiteral("a")));
    EXPECT_EQ(error.kind(), ApiError::Kind::Transport) << size;
  }
  EXPECT_TRUE(toasts.empty());
}

TEST_F(TransportLimitsTest, ARequestWhereNothingMovesEndsAtTheStallLimit) {
  setRequestTimeout(std::chrono::milliseconds(300));
  RawPeer peer([](RawPeer::Connection& c) {
    c.readHead();
    c.writeAll("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"status\":");
    c.waitForClose();
  });
  pointAt(peer);
  const ApiError error = runFailing(ApiHelper::get(QStringLiteral("a")));
  EXPECT_EQ(error.kind(), ApiError::Kind::Transport);
  EXPECT_TRUE(error.message().contains(QStringLiteral("nothing moved for 300 ms"))) << error.message().toStdString();
}

// An endless body stops at the build's cap; what was read is let go, never held whole.
TEST_F(TransportLimitsTest, AReplyBodyOverTheCapFailsWithBoundedMemory) {
  ASSERT_EQ(build_config::kMaxReplyBytes, 16 * 1024 * 1024);
  std::atomic<long long> sent{0};
  RawPeer endless([&sent](RawPeer::Connection& c) {
    c.readHead();
    if (!c.writeAll("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n")) return;
    const std::string block(64 * 1024, ' ');
    // Bounded all the same: 1 GiB.
    for (int i = 0; i < 16 * 1024 && c.writeAll(block); ++i) sent += static_cast<long long>(block.size());
  });
  pointAt(endless);
  ASSERT_TRUE(resetPeakMemory());
  const long long before = statusKib("VmRSS:");
  const ApiError error = runFailing(ApiHelper::get(QStringLiteral("a")));
  const long long growthKib = statusKib("VmHWM:") - before;
  EXPECT_EQ(error.kind(), ApiError::Kind::Transport);
  EXPECT_TRUE(error.message().contains(QStringLiteral("over 16777216 bytes"))) << error.message().toStdString();
  EXPECT_LT(growthKib, 64 * 1024);
  EXPECT_LT(sent.load(), 1024LL * 1024 * 1024);

  // A declared length over the cap fails before any of the body is read.
  RawPeer declared([](RawPeer::Connection& c) {
    c.readHead();
    c.writeAll("HTTP/1.1 200 OK\r\nContent-Length: 20000000\r\n\r\n{}");
    c.waitForClose();
  });
  pointAt(declared);
  EXPECT_TRUE(runFailing(ApiHelper::get(QStringLiteral("a"))).message().contains(QStringLiteral("over 16777216")));
}

// A slow uplink that keeps moving is not cut by the request timeout: here 160 kB at about
// 40 kB/s takes four times the limit.
TEST_F(TransportLimitsTest, ASlowUploadThatKeepsMovingFinishes) {
  setRequestTimeout(std::chrono::milliseconds(1000));
  std::atomic<long long> received{0};
  std::atomic<long long> declared{0};
  RawPeer slowReader(
      [&](RawPeer::Connection& c) {
        const std::string head = c.readHead();
        declared = contentLength(head);
        received = c.readBody(declared, 4 * 1024, 100);
        c.writeAll("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
      },
      4 * 1024);
  pointAt(slowReader);
  QTemporaryDir dir;
  const QString video = writeFile(dir, QStringLiteral("liveness.mp4"), QByteArray(160 * 1000, 'v'));
  const ApiReply reply = run(ApiHelper::uploadVideo(video));
  EXPECT_EQ(reply.statusCode, 200);
  EXPECT_GT(declared.load(), 160 * 1000);
  EXPECT_EQ(received.load(), declared.load());
}

TEST_F(TransportLimitsTest, ALongBodyIsLoggedInPartWithItsSize) {
  const QByteArray body = R"({"status":"SUCCESS","message":")" + QByteArray(100000, 'x') + R"("})";
  server.enqueueJson(200, body);
  run(ApiHelper::get(QStringLiteral("a")));
  const auto line = std::find_if(log.lines().cbegin(), log.lines().cend(),
                                 [](const QString& l) { return l.startsWith(QStringLiteral("API_RESPONSE: ")); });
  ASSERT_NE(line, log.lines().cend());
  EXPECT_LT(line->size(), build_config::kLoggedBodyBytes + 100);
  EXPECT_TRUE(line->endsWith(QStringLiteral("(%1 bytes in all)").arg(body.size()))) << line->right(60).toStdString();
}

// Plain http:// reaches only this machine unless the development switch is on; the refusal
// comes before anything is looked up (the loopback guard never sees the address).
TEST_F(TransportLimitsTest, CleartextOutsideThisMachineIsRefused) {
  QStringList guarded;
  installLoopbackGuard([&](const QString& refusal) { guarded << refusal; });
  ApiHelper::setBaseUrlOverride(QStringLiteral("http://192.0.2.10/"));
  const ApiError refused = runFailing(ApiHelper::post(QStringLiteral("a"), QStringLiteral("{}")));
  EXPECT_EQ(refused.kind(), ApiError::Kind::Transport);
  EXPECT_TRUE(refused.message().contains(QStringLiteral("cleartext http:// refused for 192.0.2.10")));
  EXPECT_TRUE(log.contains(QStringLiteral("TRANSPORT: cleartext http:// refused for 192.0.2.10")));
  EXPECT_TRUE(guarded.isEmpty());

  setTransportSecurity({{}, {}, true});
  runFailing(ApiHelper::post(QStringLiteral("a"), QStringLiteral("{}")));
  EXPECT_EQ(guarded.size(), 1);  // let through to the next check

  // Loopback stays open without the switch.
  setTransportSecurity({});
  ApiHelper::setBaseUrlOverride(server.baseUrl());
  run(ApiHelper::post(QStringLiteral("a"), QStringLiteral("{}")));
  installTestLoopbackGuard();
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace ekyc::testing
