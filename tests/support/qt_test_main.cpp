// main() of the Qt test binaries: a headless QGuiApplication with the pinned style, and no
// way out of this machine.
#include "app/platform/web_view_setup.h"
#include "loopback_guard.h"

#include <QGuiApplication>
#include <QQuickStyle>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  ::testing::InitGoogleTest(&argc, argv);
  ekyc::prepareWebView();
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  ekyc::testing::installTestLoopbackGuard();
  return RUN_ALL_TESTS();
}
