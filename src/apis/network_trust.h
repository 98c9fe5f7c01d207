#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QNetworkAccessManager;

namespace ekyc {

// Makes `manager` trust the backend's host exactly as the module's transport does: a
// certificate Qt doubts is accepted when the module's own verification accepts it (its CA
// bundle), and a server the module would refuse (another authority, a key that is not pinned)
// is dropped once its handshake ends, before any request goes out. Refusals are logged as
// "TLS: ..." lines. Other hosts keep Qt's verdict: the bundle and the pins are the backend's.
void followModuleTrust(QNetworkAccessManager& manager);

// The screens' network access (pictures, the logo): the host's factory when it gives one,
// else Qt's own manager, in either case following the module's trust.
class ModuleNetworkFactory : public QQmlNetworkAccessManagerFactory {
 public:
  explicit ModuleNetworkFactory(QQmlNetworkAccessManagerFactory* hostFactory) : _hostFactory(hostFactory) {}
  QNetworkAccessManager* create(QObject* parent) override;

 private:
  QQmlNetworkAccessManagerFactory* _hostFactory;
};

}  // namespace ekyc
