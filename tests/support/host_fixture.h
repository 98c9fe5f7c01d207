#pragma once

#include "app/host/host_channels.h"
#include "fake_host_bridge.h"
#include "ui_driver.h"

#include <QCoroTask>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <optional>

namespace ekyc::testing {

// Runs a task on the event loop until it finishes and gives back its value.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
  std::optional<T> result;
  QEventLoop loop;
  [](QCoro::Task<T> inner, std::optional<T>& out, QEventLoop& done) -> QCoro::Task<void> {
    out = co_await std::move(inner);
    done.quit();
  }(std::move(task), result, loop);
  if (!result) loop.exec();
  return std::move(*result);
}

// A fresh process with a scripted host behind the channels.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProcessState();
    HostChannels::setBridge(&host);
  }
  void TearDown() override { resetProcessState(); }

  FakeHostBridge host;
};

}  // namespace ekyc::testing
