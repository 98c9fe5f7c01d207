#include "web_view_trust.h"

#include "../../apis/api_helper.h"
#include "../../apis/peer_verification.h"
#include "../log.h"

#include <QQuickItem>

#ifdef EKYC_HAS_WEBENGINE
#include <QtWebEngineCore/QWebEngineCertificateError>
#endif

namespace ekyc {
namespace {

#ifdef EKYC_HAS_WEBENGINE
// Receives WebEngine's certificate errors; lives as long as the view it watches.
class CertificateJudge : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void judge(const QWebEngineCertificateError& error) {
    QWebEngineCertificateError decision = error;
    QList<QByteArray> chain;
    for (const QSslCertificate& certificate : error.certificateChain()) chain << certificate.toDer();
    const QString host = error.url().host();
    // Only the backend's host is the module's to judge; elsewhere WebEngine's refusal stands.
    if (host.compare(QUrl(ApiHelper::getUrl()).host(), Qt::CaseInsensitive) != 0) {
      appLog(QStringLiteral("TLS: %1 (%2, web view)").arg(error.description(), host));
      decision.rejectCertificate();
      return;
    }
    if (const auto refusal = verifyServerChain(chain, host, transportSecurity())) {
      appLog(QStringLiteral("TLS: %1 (%2, web view)").arg(*refusal, host));
      decision.rejectCertificate();
      return;
    }
    decision.acceptCertificate();
  }
};

QObject* webEngineViewIn(QQuickItem* item) {
  if (QByteArrayView(item->metaObject()->className()) == "QQuickWebEngineView") return item;
  for (QQuickItem* child : item->childItems()) {
    if (QObject* found = webEngineViewIn(child)) return found;
  }
  return nullptr;
}
#endif

}  // namespace

void followModuleTrust(QQuickItem* webView) {
#ifdef EKYC_HAS_WEBENGINE
  QObject* engineView = webView ? webEngineViewIn(webView) : nullptr;
  if (!engineView) return;
  auto* judge = new CertificateJudge(engineView);
  if (!QObject::connect(engineView, SIGNAL(certificateError(QWebEngineCertificateError)), judge,
                        SLOT(judge(QWebEngineCertificateError)))) {
    appLog(QStringLiteral("WEBVIEW: cannot watch the web view's certificate errors"));
  }
#else
  (void)webView;
#endif
}

}  // namespace ekyc

#ifdef EKYC_HAS_WEBENGINE
#include "web_view_trust.moc"
#endif
