#include "web_view_setup.h"

#include <QtGlobal>
#include <QtWebView/QtWebView>

#include <unistd.h>

namespace ekyc {

void prepareWebView() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QtWebView::initialize();
}

}  // namespace ekyc
