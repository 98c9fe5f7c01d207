#pragma once

#include <QObject>

class QQuickItem;

namespace ekyc {

// On the desktop the web view runs on Qt WebEngine, which has a certificate store of its own:
// its certificate errors for the backend's host are decided here by the module's own
// verification, so the page trusts the CA bundle and pins the module trusts (any other host's
// error is refused, as WebEngine would). Phones' web views take their trust from
// the host app (see the README). Does nothing where the view is not WebEngine's.
void followModuleTrust(QQuickItem* webView);

}  // namespace ekyc
