#pragma once

#include "apis/api_helper.h"
#include "app/app_data.h"
#include "app/host/host_channels.h"
#include "components/toast_helper.h"
#include "recording_server.h"
#include "shown_toast.h"
#include "ui_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace ekyc::testing {

// The whole module on screen, talking to a loopback server that answers from a script,
// with the toasts it shows collected.
class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.start());
    ApiHelper::setBaseUrlOverride(server.baseUrl());
    ToastHelper::setObserverForTest([this](const QString& message, bool error) { toasts.push_back({message, error}); });
  }

  // Closes the toasts on screen (their sheets would take the next tap).
  void dismissToasts() {
    while (driver.navigator().depth() > 1 && driver.navigator().topName() == QLatin1String("toast")) {
      driver.navigator().pop();
    }
  }
  // Waits until the server has seen `count` requests in all.
  bool waitForRequests(size_t count) {
    return driver.waitFor([&] { return server.requests().size() >= count; });
  }
  QStringList eventNames() {
    QStringList names;
    for (const auto& call : driver.host().callsOn(QStringLiteral("event"))) names << call.method;
    return names;
  }
  static QString storedToken() {
    return AppData::instance().getValue<QString>(QString::fromLatin1(AppData::kJwtKey)).value_or(QString());
  }

  RecordingServer server;
  UiDriver driver;
  std::vector<ShownToast> toasts;
};

}  // namespace ekyc::testing
