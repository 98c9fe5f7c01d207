#include "apis/api_error.h"
#include "apis/api_helper.h"
#include "apis/network_trust.h"
#include "apis/peer_verification.h"
#include "apis/transport_security.h"
#include "app/desktop/reference_backend_process.h"
#include "log_capture.h"
#include "loopback_guard.h"
#include "run_task.h"
#include "tls_test_certs.h"
#include "ui_driver.h"
#include "walk_step_four_one.h"
#include "walk_step_four_two.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ekyc {
namespace {

using testing::TestCertificateAuthority;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

const QString kProvinces = QStringLiteral("user-api/static/province/find-all?hasBranch=false");

// The reference backend serving HTTPS with a certificate from a throw-away authority.
class TlsTest : public ::testing::Test {
 protected:
  static std::unique_ptr<ReferenceBackendProcess> startBackend(const QString& stateDir,
                                                               const TestCertificateAuthority::Issued& certificate) {
    ReferenceBackendProcess::Options options;
    options.stateDir = stateDir;
    options.fixedOtp = QStringLiteral("135790");
    options.extraArguments = {QStringLiteral("--admin")};
    options.tlsCertificate = certificate.certificatePath;
    options.tlsKey = certificate.keyPath;
    auto backend = std::make_unique<ReferenceBackendProcess>(options);
    QString error;
    EXPECT_TRUE(backend->start(&error)) << error.toStdString();
    return backend;
  }
  void SetUp() override {
    ASSERT_TRUE(authority.isValid());
    server = authority.issue(QStringLiteral("server"), {QStringLiteral("localhost")});
    backend = startBackend(state.filePath(QStringLiteral("valid")), server);
  }
  void TearDown() override {
    setTransportSecurity({});
    ApiHelper::setBaseUrlOverride(std::nullopt);
  }
  // Whether the backend logged a request for `path`.
  static bool backendSaw(const ReferenceBackendProcess& process, const QString& path) {
    QFile log(process.logPath());
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(path.toUtf8());
  }

  QTemporaryDir state;
  TestCertificateAuthority authority{state.path(), QStringLiteral("bank")};
  TestCertificateAuthority::Issued server;
  std::unique_ptr<ReferenceBackendProcess> backend;
};

TEST_F(TlsTest, RequestsGoThroughWithTheHostsAuthorityAndItsPin) {
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  for (const QStringList& pins : {QStringList{}, QStringList{server.pin}, QStringList{QStringLiteral("sha256//") + server.pin}}) {
    setTransportSecurity({authority.bundlePath(), pins, false});
    EXPECT_EQ(testing::runTask(ApiHelper::getNoLog(kProvinces)).statusCode, 200) << pins.join(',').toStdString();
  }
}

// Each refusal ends in the handshake: the backend never sees the request, let alone its body.
TEST_F(TlsTest, AnUntrustedServerIsRefusedBeforeAnythingIsSent) {
  TestCertificateAuthority stranger(state.path(), QStringLiteral("stranger"));
  const auto expiredCertificate = authority.issue(QStringLiteral("expired"), {QStringLiteral("localhost")}, -7200, -3600);
  const auto expired = startBackend(state.filePath(QStringLiteral("expired")), expiredCertificate);
  const QString port = QString::number(QUrl(backend->baseUrl()).port());
  struct Case {
    const char* name;
    QString baseUrl;
    TransportSecurity security;
    QString cause;
  };
  const Case cases[] = {
      {"wrong host name", QStringLiteral("https://127.0.0.1:%1/").arg(port), {authority.bundlePath(), {}, false},
       QStringLiteral("127.0.0.1")},
      {"untrusted authority", backend->baseUrl(), {stranger.bundlePath(), {}, false}, QStringLiteral("certificate")},
      {"system trust only", backend->baseUrl(), {}, QStringLiteral("certificate")},
      {"expired", expired->baseUrl(), {authority.bundlePath(), {}, false}, QStringLiteral("expired")},
      {"wrong pin", backend->baseUrl(), {authority.bundlePath(), {stranger.issue(QStringLiteral("other"), {QStringLiteral("localhost")}).pin}, false},
       QStringLiteral("pinned")},
  };
  int index = 0;
  for (const Case& c : cases) {
    testing::LogCapture log;
    setTransportSecurity(c.security);
    ApiHelper::setBaseUrlOverride(c.baseUrl);
    const QString path = QStringLiteral("user-api/tls-case-%1").arg(++index);
    try {
      testing::runTask(ApiHelper::post(path, QStringLiteral("{\"secret\":\"body\"}")));
      ADD_FAILURE() << c.name << ": the request went through";
    } catch (const ApiError& error) {
      EXPECT_EQ(error.kind(), ApiError::Kind::Transport) << c.name;
      EXPECT_TRUE(error.message().contains(QStringLiteral("TLS: "))) << c.name << ": " << error.message().toStdString();
    }
    const auto tlsLine = std::find_if(log.lines().cbegin(), log.lines().cend(),
                                      [](const QString& line) { return line.startsWith(QStringLiteral("TLS: ")); });
    ASSERT_NE(tlsLine, log.lines().cend()) << c.name;
    EXPECT_TRUE(tlsLine->contains(c.cause, Qt::CaseInsensitive)) << c.name << ": " << tlsLine->toStdString();
  }
  // A request that did go through is in the log; the refused ones are not.
  setTransportSecurity({authority.bundlePath(), {}, false});
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  testing::runTask(ApiHelper::getNoLog(QStringLiteral("user-api/tls-reached")));
  ASSERT_TRUE(waitUntil([&] { return backendSaw(*backend, QStringLiteral("tls-reached")); }, 5000));
  for (int i = 1; i <= index; ++i) {
    EXPECT_FALSE(backendSaw(*backend, QStringLiteral("tls-case-%1").arg(i))) << i;
    EXPECT_FALSE(backendSaw(*expired, QStringLiteral("tls-case-%1").arg(i))) << i;
  }
}

// The pictures' network access takes the module's trust for the backend's host only: another
// host (the bank's web site with the logo) keeps Qt's own verdict.
TEST_F(TlsTest, PicturesFromTheBackendTrustWhatTheModuleTrusts) {
  const auto fetch = [](const QString& url) {
    QNetworkAccessManager network;
    followModuleTrust(network);
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const auto error = reply->error();
    delete reply;
    return error;
  };
  const QString logo = backend->logoUrl();
  testing::LogCapture log;
  setTransportSecurity({authority.bundlePath(), {server.pin}, false});
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  EXPECT_EQ(fetch(logo), QNetworkReply::NoError);
  ApiHelper::setBaseUrlOverride(QStringLiteral("https://127.0.0.1:%1/").arg(QUrl(backend->baseUrl()).port()));
  EXPECT_NE(fetch(logo), QNetworkReply::NoError);  // not the backend: Qt does not know the authority
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  setTransportSecurity({authority.bundlePath(), {authority.issue(QStringLiteral("other"), {QStringLiteral("localhost")}).pin}, false});
  EXPECT_NE(fetch(logo), QNetworkReply::NoError);  // the backend with a key that is not pinned
  EXPECT_TRUE(log.contains(QStringLiteral("TLS: the server's public key is not one of the pinned keys (localhost)")));
}

// The judge of the web view's and the pictures' certificates decides as the transport does.
TEST(ServerChainJudge, TrustsExactlyWhatTheModuleTrusts) {
  QTemporaryDir folder;
  TestCertificateAuthority bank(folder.path(), QStringLiteral("bank"));
  TestCertificateAuthority stranger(folder.path(), QStringLiteral("stranger"));
  const auto valid = bank.issue(QStringLiteral("valid"), {QStringLiteral("localhost")});
  const auto expired = bank.issue(QStringLiteral("expired"), {QStringLiteral("localhost")}, -7200, -3600);
  const auto chainOf = [](const TestCertificateAuthority::Issued& issued) {
    QList<QByteArray> chain;
    for (const QSslCertificate& certificate : QSslCertificate::fromPath(issued.certificatePath)) chain << certificate.toDer();
    return chain;
  };
  struct Case {
    const char* name;
    TestCertificateAuthority::Issued certificate;
    QString host;
    TransportSecurity security;
    QString refusal;  // empty: trusted
  };
  const Case cases[] = {
      {"trusted", valid, QStringLiteral("localhost"), {bank.bundlePath(), {}, false}, {}},
      {"trusted and pinned", valid, QStringLiteral("localhost"), {bank.bundlePath(), {QStringLiteral("sha256//") + valid.pin}, false}, {}},
      {"wrong host", valid, QStringLiteral("127.0.0.1"), {bank.bundlePath(), {}, false}, QStringLiteral("certificate refused")},
      {"other authority", valid, QStringLiteral("localhost"), {stranger.bundlePath(), {}, false}, QStringLiteral("certificate refused")},
      {"system trust only", valid, QStringLiteral("localhost"), {}, QStringLiteral("certificate refused")},
      {"expired", expired, QStringLiteral("localhost"), {bank.bundlePath(), {}, false}, QStringLiteral("expired")},
      {"key not pinned", valid, QStringLiteral("localhost"), {bank.bundlePath(), {expired.pin}, false}, QStringLiteral("pinned")},
  };
  for (const Case& c : cases) {
    const auto refusal = verifyServerChain(chainOf(c.certificate), c.host, c.security);
    if (c.refusal.isEmpty()) {
      EXPECT_FALSE(refusal) << c.name << ": " << refusal.value_or(QString()).toStdString();
    } else {
      ASSERT_TRUE(refusal) << c.name;
      EXPECT_TRUE(refusal->contains(c.refusal)) << c.name << ": " << refusal->toStdString();
    }
  }
  EXPECT_TRUE(verifyServerChain({}, QStringLiteral("localhost"), {}));
}

// The screens' network access as in every test, with the outcome of each picture noted.
class WatchedNetwork : public testing::LoopbackOnlyNetworkFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override {
    QNetworkAccessManager* manager = LoopbackOnlyNetworkFactory::create(parent);
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, [this](QNetworkReply* reply) {
      QMutexLocker lock(&_mutex);
      _outcomes << QStringLiteral("%1 %2").arg(reply->url().path()).arg(reply->error());
    });
    return manager;
  }
  QStringList outcomes() {
    QMutexLocker lock(&_mutex);
    return _outcomes;
  }

 private:
  QMutex _mutex;  // pictures load on the engine's own threads
  QStringList _outcomes;
};

// The whole flow over TLS with the host's authority: every request, the pictures and the
// contract page in the web view.
TEST_F(TlsTest, TheWholeFlowRunsOverTlsContractPageIncluded) {
  testing::LogCapture log;
  testing::UiDriver::Options options;
  options.caBundlePath = authority.bundlePath();
  options.pinnedPublicKeys = {server.pin};
  WatchedNetwork network;
  options.network = &network;
  testing::UiDriver driver(options);
  ASSERT_TRUE(driver.start());
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  QTemporaryDir shots;
  flow::WalkOptions walk;
  walk.screenshotDir = shots.path();
  walk.phone = QStringLiteral("0912345044");
  walk.idNumber = QStringLiteral("079203004344");
  walk.otp = QStringLiteral("135790");
  QString failure = flow::walkStepFourPointOne(driver, backend->baseUrl(), walk);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  failure = flow::walkStepFourPointTwoToSuccess(driver, walk);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("FLOW: the contract page shows \"Giấy đăng ký kiêm hợp đồng\"")));
  EXPECT_EQ(driver.host().callsOn(QStringLiteral("success")).size(), 1);
  EXPECT_FALSE(log.contains(QStringLiteral("TLS: ")));
  // The card pictures came over the same TLS, trusted through the module's authority.
  const QStringList pictures = network.outcomes().filter(QStringLiteral("card/images"));
  EXPECT_FALSE(pictures.isEmpty());
  for (const QString& picture : pictures) EXPECT_TRUE(picture.endsWith(QStringLiteral(" 0"))) << picture.toStdString();
}

}  // namespace
}  // namespace ekyc
