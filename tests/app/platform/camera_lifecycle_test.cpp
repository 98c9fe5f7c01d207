#include "app/platform/camera/app_lifecycle.h"
#include "app/platform/simulated_camera_facility.h"
#include "camera_test_support.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::FrameCollector;
using testing::pumpUntil;

class CameraLifecycleTest : public ::testing::Test {
 protected:
  ~CameraLifecycleTest() override { AppLifecycle::instance().simulate(Qt::ApplicationActive); }
};

TEST_F(CameraLifecycleTest, ReleasesOnceWhenTheAppLeavesAndReopensOnceWhenItReturns) {
  int releases = 0;
  int reopens = 0;
  CameraLifecycleHook hook([&] { ++releases; }, [&] { ++reopens; });
  AppLifecycle& app = AppLifecycle::instance();
  app.simulate(Qt::ApplicationActive);
  EXPECT_EQ(reopens, 0) << "active without a release opens nothing";
  app.simulate(Qt::ApplicationInactive);
  app.simulate(Qt::ApplicationSuspended);
  EXPECT_EQ(releases, 1);
  app.simulate(Qt::ApplicationActive);
  EXPECT_EQ(reopens, 1);
  app.simulate(Qt::ApplicationHidden);
  app.simulate(Qt::ApplicationActive);
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(reopens, 2);
}

TEST_F(CameraLifecycleTest, AScreenGetsItsCameraBackAfterABackgroundRoundTrip) {
  // What a camera screen does: release and forget the controller, then open a new one.
  SimulatedCameraFacility facility(SimulatedCameraFacility::phoneCameras());
  facility.setSensorSize(QSize(64, 48));
  std::unique_ptr<CameraController> controller;
  FrameCollector collected;
  std::optional<QCoro::Task<>> opening;
  auto open = [&] {
    controller = facility.createController(SimulatedCameraFacility::phoneCameras()[0], ResolutionPreset::Low, false);
    opening.emplace([](CameraController* camera, FrameCollector* frames) -> QCoro::Task<> {
      co_await camera->initialize();
      camera->startImageStream(frames->consumer());
    }(controller.get(), &collected));
  };
  CameraLifecycleHook hook(
      [&] {
        auto releasing = controller->release();
        controller.reset();  // forgotten at once; the release goes on by itself
      },
      open);
  open();
  ASSERT_TRUE(pumpUntil([&] { return !collected.frames.empty(); }));

  AppLifecycle::instance().simulate(Qt::ApplicationInactive);
  EXPECT_FALSE(controller);
  ASSERT_TRUE(pumpUntil([&] { return !facility.lastSession(); }));  // closed and gone

  collected.frames.clear();
  AppLifecycle::instance().simulate(Qt::ApplicationActive);
  ASSERT_TRUE(controller);
  ASSERT_TRUE(pumpUntil([&] { return !collected.frames.empty(); }));
  testing::runVoidTask(controller->release());
}

}  // namespace
}  // namespace ekyc
