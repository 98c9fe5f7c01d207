#pragma once

#include "app/host/host_channels.h"
#include "fake_host_bridge.h"
#include "run_task.h"
#include "ui_driver.h"

#include <gtest/gtest.h>

namespace ekyc::testing {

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
