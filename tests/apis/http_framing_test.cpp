#include "api_test_fixture.h"
#include "app/app_config.h"

namespace ekyc::testing {
namespace {

struct FramingCase {
  const char* name;
  QByteArray raw;
  std::optional<int> status;  // none: the call fails with a transport error
  QByteArray body;
};

// Replies the backend or a proxy in front of it may send, over a real connection.
class HttpFramingTest : public ApiTest {};

TEST_F(HttpFramingTest, RepliesAreReadByTheirFraming) {
  const FramingCase cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", 200, "{}"},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n3;x=1\r\n\"b\"\r\n1\r\n}\r\n0\r\n\r\n",
       200, R"({"a":"b"})"},
      {"until close", "HTTP/1.0 500 Internal\r\nContent-Type: application/json\r\n\r\n{\"status\":\"FAIL\"}", 500,
       R"({"status":"FAIL"})"},
      {"interim 100 first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\ncontent-length: 2\r\n\r\n{}", 201,
       "{}"},
      {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"status\":", std::nullopt, {}},
      {"truncated chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n{\"status\"", std::nullopt, {}},
      {"bad chunk size",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
       std::nullopt,
       {}},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", std::nullopt, {}},
      {"headers cut", "HTTP/1.1 200 OK\r\nContent-Len", std::nullopt, {}},
  };
  // Uploads are never decoded, so any reply body comes back as it arrived.
  QTemporaryDir dir;
  const QString file = writeFile(dir, QStringLiteral("f.jpeg"), "jpeg");
  for (const FramingCase& c : cases) {
    ScriptedReply reply;
    reply.raw = c.raw;
    server.enqueue(reply);
    if (c.status) {
      const ApiReply got =
          run(ApiHelper::upload(QStringLiteral("a"), file, QStringLiteral("f")));
      EXPECT_EQ(got.statusCode, *c.status) << c.name;
      EXPECT_EQ(got.body, c.body) << c.name;
    } else {
      EXPECT_EQ(runFailing(ApiHelper::get(QStringLiteral("a"))).kind(), ApiError::Kind::Transport) << c.name;
    }
  }
}

TEST_F(HttpFramingTest, TlsIsRequiredForHttpsAddresses) {
  // A plain HTTP server cannot complete the handshake.
  ApiHelper::setBaseUrlOverride(server.baseUrl().replace(QLatin1String("http://"), QLatin1String("https://")));
  EXPECT_EQ(runFailing(ApiHelper::get(QStringLiteral("a"))).kind(), ApiError::Kind::Transport);
  EXPECT_TRUE(toasts.empty());
}

TEST_F(HttpFramingTest, HeaderValuesCannotAddHeaders) {
  AppConfig::instance().setConfig({}, {}, {}, QStringLiteral("P\r\nX-Injected: 1"), {}, {}, {}, {});
  EXPECT_EQ(runFailing(ApiHelper::get(QStringLiteral("a"))).kind(), ApiError::Kind::Transport);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ekyc::testing
