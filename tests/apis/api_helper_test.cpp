#include "api_test_fixture.h"
#include "app/app_config.h"
#include "app/build_config.h"
#include "app/platform/operating_system.h"
#include "apis/network_transport.h"
#include "loopback_guard.h"

#include <QTemporaryDir>

#include <functional>

namespace ekyc::testing {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

const QList<QByteArray> kAppHeaderNames = {"Content-Type", "clientId", "partnerCode", "campaignCode",
                                           "deviceType",   "lang",     "channel",     "Authorization"};

// The module's own headers as they went out, in order; the transport's (Host, User-Agent…) left out.
Headers appHeaders(const RecordedRequest& request) {
  Headers own;
  for (const auto& header : request.headers) {
    if (kAppHeaderNames.contains(header.first)) own.append(header);
  }
  return own;
}

class ApiHelperTest : public ApiTest {};

TEST_F(ApiHelperTest, HeaderSetsInOrderWithAndWithoutToken) {
  QTemporaryDir dir;
  const QString jpeg = writeFile(dir, QStringLiteral("front.jpg"), "jpeg");
  struct Case {
    const char* name;
    std::function<QCoro::Task<ApiReply>()> call;
    QByteArray contentType;  // a prefix for the multipart one (the boundary follows)
  };
  const Case calls[] = {
      {"GET", [] { return ApiHelper::get(QStringLiteral("a")); }, "application/json"},
      {"POST", [] { return ApiHelper::post(QStringLiteral("a"), QStringLiteral("{}")); },
       "application/json; charset=utf-8"},
      {"upload", [&] { return ApiHelper::upload(QStringLiteral("a"), jpeg, QStringLiteral("front")); },
       "multipart/form-data; boundary="},
  };
  AppConfig::instance().setConfig({}, {}, {}, QStringLiteral("PARTNER-1"), {}, QStringLiteral("CAMP-9"), {}, {});
  for (const bool withToken : {false, true}) {
    if (withToken) storeToken(QStringLiteral("tok.en-1"));
    for (const Case& c : calls) {
      run(c.call());
      const Headers sent = appHeaders(server.last());
      ASSERT_EQ(sent.size(), withToken ? 8 : 7) << c.name;
      EXPECT_EQ(sent[0].first, "Content-Type");
      EXPECT_TRUE(sent[0].second.startsWith(c.contentType)) << c.name << ": " << sent[0].second.toStdString();
      const Headers rest = sent.mid(1);
      const Headers expected = withToken ? Headers{{"clientId", "MOBILE_XRM/android"},
                                                   {"partnerCode", "PARTNER-1"},
                                                   {"campaignCode", "CAMP-9"},
                                                   {"deviceType", "MOBILE"},
                                                   {"lang", "vi"},
                                                   {"channel", "SDK"},
                                                   {"Authorization", "Bearer tok.en-1"}}
                                         : Headers{{"clientId", "MOBILE_XRM/android"},
                                                   {"partnerCode", "PARTNER-1"},
                                                   {"campaignCode", "CAMP-9"},
                                                   {"lang", "vi"},
                                                   {"channel", "SDK"},
                                                   {"deviceType", "MOBILE"}};
      EXPECT_EQ(rest, expected) << c.name << (withToken ? " with token" : " without token");
    }
  }
}

TEST_F(ApiHelperTest, HeaderValuesFollowConfigurationAndSystem) {
  setOperatingSystemOverride(OperatingSystem::iOS);
  AppConfig::instance().setConfig({}, {}, QStringLiteral("TABLET"), {}, {}, {}, {}, {});
  run(ApiHelper::get(QStringLiteral("a")));
  const RecordedRequest& request = server.last();
  EXPECT_EQ(request.header("clientId"), "MOBILE_XRM/ios");
  EXPECT_EQ(request.header("deviceType"), "TABLET");
  EXPECT_TRUE(request.hasHeader("partnerCode"));
  EXPECT_EQ(request.header("partnerCode"), "");
  EXPECT_EQ(request.header("campaignCode"), "");
  EXPECT_FALSE(request.hasHeader("Authorization"));
}

TEST_F(ApiHelperTest, EnvironmentSelectsBaseAddress) {
  ApiHelper::setBaseUrlOverride(std::nullopt);
  const QString prod = QString::fromUtf8(build_config::kApiBaseUrlProd);
  const QString pilot = QString::fromUtf8(build_config::kApiBaseUrlPilot);
  const QString dev = QString::fromUtf8(build_config::kApiBaseUrlDev);
  EXPECT_TRUE(prod.startsWith(QLatin1String("https://")) && prod.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(pilot.startsWith(QLatin1String("https://")) && pilot.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(dev.endsWith(QLatin1Char('/')));
  EXPECT_EQ(QSet<QString>({prod, pilot, dev}).size(), 3);

  EXPECT_EQ(ApiHelper::getUrl(), prod) << "unconfigured";
  const std::pair<const char*, QString> cases[] = {
      {"pilot", pilot}, {"dev", dev}, {"prod", prod}, {"Pilot", prod}, {"DEV", prod}, {"", prod}, {"staging", prod},
  };
  for (const auto& [env, expected] : cases) {
    AppConfig::instance().setConfig({}, {}, {}, {}, {}, {}, {}, QString::fromLatin1(env));
    EXPECT_EQ(ApiHelper::getUrl(), expected) << env;
  }
}

TEST_F(ApiHelperTest, BaseAddressOverrideAndVariable) {
  ApiHelper::setBaseUrlOverride(std::nullopt);
  qputenv(ApiHelper::kBaseUrlVariable, "http://127.0.0.1:9/api");
  EXPECT_EQ(ApiHelper::getUrl(), QStringLiteral("http://127.0.0.1:9/api/"));
  ApiHelper::setBaseUrlOverride(QStringLiteral("http://localhost:7/"));
  EXPECT_EQ(ApiHelper::getUrl(), QStringLiteral("http://localhost:7/"));
  qunsetenv(ApiHelper::kBaseUrlVariable);
}

TEST_F(ApiHelperTest, PathIsAppendedAsItIs) {
  run(ApiHelper::post(QStringLiteral("/user-api/lead-auth/public/api/confirmOTP"), QStringLiteral("{}")));
  EXPECT_EQ(server.last().method, "POST");
  EXPECT_EQ(server.last().target, "//user-api/lead-auth/public/api/confirmOTP");
  EXPECT_TRUE(log.contains(QStringLiteral("API_REQUEST: ") + server.baseUrl() + QStringLiteral("/user-api/")));
}

struct ReplyCase {
  const char* name;
  int status;
  QByteArray body;
  std::vector<ShownToast> toasts;
  bool fails;  // with a decoding error
};

TEST_F(ApiHelperTest, PostStatusAndEnvelopeDecideToasts) {
  const QByteArray failM = R"({"status":"FAIL","code":"LEAD-02","message":"Sai mã"})";
  const std::vector<ReplyCase> cases = {
      {"200 success", 200, R"({"status":"SUCCESS"})", {}, false},
      {"200 FAIL", 200, failM, {errorToast(QStringLiteral("Sai mã"))}, false},
      {"500 envelope", 500, failM, {errorToast(genericError())}, false},
      {"404 envelope", 404, R"({"status":"SUCCESS"})", {errorToast(genericError())}, false},
      {"500 html", 500, "<html><body>Internal Server Error</body></html>", {}, true},
      {"200 empty", 200, "", {}, true},
      {"200 array", 200, "[]", {}, true},
      {"200 status of the wrong kind", 200, R"({"status":1})", {}, true},
  };
  for (const ReplyCase& c : cases) {
    toasts.clear();
    server.enqueueJson(c.status, c.body);
    if (c.fails) {
      const ApiError error = runFailing(ApiHelper::post(QStringLiteral("p"), QStringLiteral("{}")));
      EXPECT_EQ(error.kind(), ApiError::Kind::Decode) << c.name;
      EXPECT_EQ(error.statusCode(), c.status) << c.name;
    } else {
      const ApiReply reply = run(ApiHelper::post(QStringLiteral("p"), QStringLiteral("{}")));
      EXPECT_EQ(reply.statusCode, c.status) << c.name;
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
    EXPECT_EQ(toasts, c.toasts) << c.name;
    // The body is in the log even when it cannot be read.
    EXPECT_TRUE(log.contains(QStringLiteral("API_RESPONSE: ") + QString::fromUtf8(c.body))) << c.name;
  }
}

TEST_F(ApiHelperTest, GetShowsFailMessageWhateverTheStatus) {
  const QByteArray failM = R"({"status":"FAIL","message":"Không tìm thấy"})";
  const std::vector<ReplyCase> cases = {
      {"200 success", 200, R"({"status":"SUCCESS","message":"ok"})", {}, false},
      {"200 FAIL", 200, failM, {errorToast(QStringLiteral("Không tìm thấy"))}, false},
      {"500 FAIL", 500, failM, {errorToast(QStringLiteral("Không tìm thấy"))}, false},
      {"502 success", 502, R"({"status":"SUCCESS"})", {}, false},
      {"200 html", 200, "<html></html>", {}, true},
  };
  for (const ReplyCase& c : cases) {
    toasts.clear();
    server.enqueueJson(c.status, c.body);
    if (c.fails) {
      EXPECT_EQ(runFailing(ApiHelper::get(QStringLiteral("g"))).kind(), ApiError::Kind::Decode) << c.name;
    } else {
      EXPECT_EQ(run(ApiHelper::get(QStringLiteral("g"))).statusCode, c.status) << c.name;
    }
    EXPECT_EQ(toasts, c.toasts) << c.name;
  }
}

TEST_F(ApiHelperTest, GetLogsTheBodyAndGetNoLogDoesNot) {
  server.enqueueJson(200, R"({"status":"SUCCESS","data":{"provinceInfos":[]}})");
  run(ApiHelper::get(QStringLiteral("a?x=1")));
  EXPECT_EQ(log.lines(),
            QStringList({QStringLiteral("API_REQUEST: ") + server.baseUrl() + QStringLiteral("a?x=1"),
                         QStringLiteral(R"(API_RESPONSE: {"status":"SUCCESS","data":{"provinceInfos":[]}})")}));
  EXPECT_EQ(server.last().method, "GET");
  EXPECT_EQ(server.last().target, "/a?x=1");
  log.clear();
  server.enqueueJson(200, R"({"status":"SUCCESS","data":{"provinceInfos":[]}})");
  run(ApiHelper::getNoLog(QStringLiteral("b")));
  EXPECT_EQ(log.lines(), QStringList({QStringLiteral("API_REQUEST: ") + server.baseUrl() + QStringLiteral("b")}));
}

TEST_F(ApiHelperTest, PostWithAndWithoutBody) {
  server.enqueueJson(200, R"({"status":"SUCCESS","message":"Xong"})");
  run(ApiHelper::post(QStringLiteral("with"), QStringLiteral(R"({"a":"Việt"})")));
  EXPECT_EQ(server.last().body, QStringLiteral(R"({"a":"Việt"})").toUtf8());
  EXPECT_EQ(log.lines(), QStringList({QStringLiteral("API_REQUEST: ") + server.baseUrl() + QStringLiteral("with"),
                                      QStringLiteral(R"(API_REQUEST: {"a":"Việt"})"),
                                      QStringLiteral(R"(API_RESPONSE: {"status":"SUCCESS","message":"Xong"})"),
                                      QStringLiteral("API_RESPONSE: Xong")}));
  log.clear();
  run(ApiHelper::post(QStringLiteral("without")));
  const RecordedRequest& request = server.last();
  EXPECT_EQ(request.method, "POST");
  EXPECT_TRUE(request.body.isEmpty());
  EXPECT_EQ(request.header("Content-Length").toInt(), 0);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(log.count(QStringLiteral("API_REQUEST: ")), 1);
}

TEST_F(ApiHelperTest, UploadSendsOneFilePartAndNeverDecodes) {
  QTemporaryDir dir;
  // Binary content with CR LF, dashes and NUL bytes must arrive byte for byte.
  const QByteArray image = QByteArray("\xFF\xD8\xFF\r\n--x\0\r\n\r\nend", 17);
  const QByteArray video = QByteArray(
      "\0\0\0\x18"
      "ftypmp42",
      12);
  const QString jpeg = writeFile(dir, QStringLiteral("front.jpg"), image);
  const QString mp4 = writeFile(dir, QStringLiteral("video.mp4"), video);
  struct Case {
    const char* name;
    std::function<QCoro::Task<ApiReply>()> call;
    QByteArray target, fileName, contentType, content;
  };
  const Case cases[] = {
      {"front",
       [&] {
         return ApiHelper::upload(QStringLiteral("user-api/lead-auth/private/api/pid/front"), jpeg,
                                  QStringLiteral("front"));
       },
       "/user-api/lead-auth/private/api/pid/front", "front.jpeg", "file/jpeg", image},
      {"video", [&] { return ApiHelper::uploadVideo(mp4); }, "/user-api/lead-auth/private/api/pid/liveness",
       "liveness.mp4", "file/mp4", video},
  };
  for (const Case& c : cases) {
    // A FAIL envelope with 200 shows nothing; HTML with 500 shows the generic error and is returned.
    server.enqueueJson(200, R"({"status":"FAIL","message":"Ảnh mờ"})");
    server.enqueue({500, "<html>oops</html>", "text/html", false});
    toasts.clear();
    EXPECT_EQ(run(c.call()).statusCode, 200) << c.name;
    EXPECT_TRUE(toasts.empty()) << c.name;
    const ApiReply html = run(c.call());
    EXPECT_EQ(html.statusCode, 500) << c.name;
    EXPECT_EQ(html.body, "<html>oops</html>") << c.name;
    EXPECT_EQ(toasts, std::vector<ShownToast>{errorToast(genericError())}) << c.name;
    EXPECT_TRUE(log.contains(QStringLiteral("API_RESPONSE: <html>oops</html>")));

    const RecordedRequest& request = server.last();
    EXPECT_EQ(request.method, "POST") << c.name;
    EXPECT_EQ(request.target, c.target) << c.name;
    const std::vector<RecordedPart> parts = request.multipartParts();
    ASSERT_EQ(parts.size(), 1u) << c.name;
    EXPECT_EQ(headerValue(parts[0].headers, "Content-Disposition"),
              "form-data; name=\"file\"; filename=\"" + c.fileName + "\"")
        << c.name;
    EXPECT_EQ(headerValue(parts[0].headers, "Content-Type"), c.contentType) << c.name;
    EXPECT_EQ(parts[0].content, c.content) << c.name;
  }
}

TEST_F(ApiHelperTest, TransportFailuresFailWithoutToast) {
  QTemporaryDir dir;
  const QString jpeg = writeFile(dir, QStringLiteral("f.jpg"), "x");
  const std::pair<const char*, std::function<QCoro::Task<ApiReply>()>> calls[] = {
      {"get", [] { return ApiHelper::get(QStringLiteral("a")); }},
      {"post", [] { return ApiHelper::post(QStringLiteral("a"), QStringLiteral("{}")); }},
      {"upload", [&] { return ApiHelper::upload(QStringLiteral("a"), jpeg, QStringLiteral("front")); }},
  };
  for (const auto& [name, call] : calls) {
    server.enqueue({200, {}, {}, true});
    EXPECT_EQ(runFailing(call()).kind(), ApiError::Kind::Transport) << name << " dropped";
  }
  // Accepted and read, never answered: the stall limit (a build value) ends it.
  EXPECT_EQ(requestTimeout(), std::chrono::milliseconds(build_config::kRequestTimeoutMs));
  EXPECT_EQ(build_config::kRequestTimeoutMs, 30000);
  setRequestTimeout(std::chrono::milliseconds(200));
  for (const auto& [name, call] : calls) {
    ScriptedReply silent;
    silent.hold = true;
    server.enqueue(silent);
    const ApiError error = runFailing(call());
    EXPECT_EQ(error.kind(), ApiError::Kind::Transport) << name << " never answered";
    EXPECT_TRUE(error.message().contains(QStringLiteral("nothing moved for 200 ms"))) << error.message().toStdString();
  }
  EXPECT_EQ(server.requests().size(), 6u);
  ApiHelper::setBaseUrlOverride(QStringLiteral("http://127.0.0.1:1/"));  // nothing listens there
  for (const auto& [name, call] : calls) {
    EXPECT_EQ(runFailing(call()).kind(), ApiError::Kind::Transport) << name << " refused";
  }
  EXPECT_TRUE(toasts.empty());
}

TEST_F(ApiHelperTest, AHostOutsideThisMachineIsRefusedBeforeAnyConnection) {
  QStringList refused;
  installLoopbackGuard([&](const QString& refusal) { refused << refusal; });
  ApiHelper::setBaseUrlOverride(std::nullopt);  // the build's own production address
  const ApiError error = runFailing(ApiHelper::post(QStringLiteral("user-api/x"), QStringLiteral("{}")));
  ApiHelper::setBaseUrlOverride(QStringLiteral("http://localhost:%1/").arg(QUrl(server.baseUrl()).port()));
  run(ApiHelper::get(QStringLiteral("ok")));  // loopback by name goes through
  installTestLoopbackGuard();
  EXPECT_EQ(error.kind(), ApiError::Kind::Transport);
  EXPECT_TRUE(error.message().contains(QStringLiteral("tests reach no host outside this machine")));
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused[0].contains(QString::fromUtf8(build_config::kApiBaseUrlProd)));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(LoopbackGuard, OnlyLocalAddressesPass) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080/a", true},   {"http://127.3.4.5/", true},         {"http://[::1]:9/", true},
      {"http://localhost/", true},         {"http://LOCALHOST:1/", true},       {"qrc:/assets/images/x.png", true},
      {"file:///tmp/x.png", true},         {"https://www.ekyc-bank.vn/", false}, {"http://10.0.0.1/", false},
      {"http://[::ffff:8.8.8.8]/", false}, {"http://localhost.example.com/", false}, {"http:///nohost", false},
  };
  for (const auto& [address, local] : cases) {
    EXPECT_EQ(isLocalAddress(QUrl(QString::fromLatin1(address))), local) << address;
  }
}

TEST_F(ApiHelperTest, UploadOfAMissingFileSendsNothing) {
  const ApiError error = runFailing(
      ApiHelper::upload(QStringLiteral("a"), QStringLiteral("/nonexistent/front.jpg"), QStringLiteral("front")));
  EXPECT_EQ(error.kind(), ApiError::Kind::LocalFile);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ekyc::testing
