// The preview component under the software scene graph (the headless runs'): it shows the
// camera's picture, not the black that Qt's VideoOutput leaves there.
#include "app/platform/camera/camera_controller.h"
#include "app/platform/simulated_camera_facility.h"
#include "components/camera_preview_item.h"
#include "ui_driver.h"

#include <QDir>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

// Hands the camera controller to the QML harness as a property. It is CONSTANT because the pointer
// is set once in the constructor and never changes. A Q_OBJECT class defined in a .cpp file needs
// the .moc include at the end of the file.
class PreviewScreenState : public QObject {
  Q_OBJECT
  Q_PROPERTY(ekyc::CameraController* controller READ controller CONSTANT)

 public:
  explicit PreviewScreenState(CameraController* controller) : _controller(controller) {}
  CameraController* controller() const { return _controller; }

 private:
  // Not owned: the controller has to outlive the screen that shows it.
  CameraController* _controller;
};

// Four quadrants, so a turned or mirrored picture shows.
QImage quadrants() {
  QImage image(200, 400, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 100, 200, qRgb(220, 40, 40));
  painter.fillRect(100, 0, 100, 200, qRgb(40, 200, 60));
  painter.fillRect(0, 200, 100, 200, qRgb(40, 60, 220));
  painter.fillRect(100, 200, 100, 200, qRgb(230, 220, 40));
  return image;
}

// Allows 12 levels of difference per channel, and all three must agree. Red and yellow differ by
// only 10 in the red channel, but by 180 in green, so the quadrants can't be confused.
bool near(QRgb got, QRgb want) {
  return std::abs(qRed(got) - qRed(want)) <= 12 && std::abs(qGreen(got) - qGreen(want)) <= 12 &&
         std::abs(qBlue(got) - qBlue(want)) <= 12;
}

TEST(CameraPreview, ShowsTheScenesPictureUprightUnderTheSoftwareSceneGraph) {
  UiDriver::Options options;
  options.configAnswer.reset();  // no host configuration: no logo to fetch
  UiDriver driver(options);
  ASSERT_TRUE(driver.start());
  SimulatedCameraFacility& facility = driver.cameraFacility();
  facility.setScene(std::make_shared<ImageFileScene>(std::vector<QImage>{quadrants()}));
  facility.setSensorSize(QSize(320, 240));
  auto controller = facility.createController(SimulatedCameraFacility::phoneCameras()[0], ResolutionPreset::Low, false);
  // Initialisation finishes asynchronously, so the test polls isInitialized() while the driver
  // runs, and creates the preview only after that.
  auto initialising = controller->initialize();
  ASSERT_TRUE(driver.waitFor([&] { return controller->isInitialized(); }));

  Route route;
  route.name = QStringLiteral("CameraPreviewHarness");
  route.source = QUrl::fromLocalFile(QStringLiteral(EKYC_TEST_QML_DIR "/CameraPreviewHarness.qml"));
  route.screenState = new PreviewScreenState(controller.get());
  driver.navigator().push(std::move(route));
  // The item may not exist yet, and once it does it may still have no frame; a screenshot taken
  // before both hold would not show the picture.
  ASSERT_TRUE(driver.waitFor([&] {
    const QQuickItem* painted = driver.find(QStringLiteral("cameraPreview.painted"));
    return painted && painted->property("hasFrame").toBool();
  }));
  driver.pump(100);

  const QString shot = QStringLiteral(EKYC_TEST_OUTPUT_DIR "/camera_preview.png");
  QDir().mkpath(QStringLiteral(EKYC_TEST_OUTPUT_DIR));
  ASSERT_TRUE(driver.screenshot(shot));
  // An unreadable file gives a null image, and converting it keeps it null, so the next check
  // stops the test before any pixel is read.
  const QImage window = QImage(shot).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(window.isNull());
  // The 240×320 upright picture covers the 390×844 screen: each quadrant's middle lands
  // well inside the matching quarter of the window.
  const int w = window.width();
  const int h = window.height();
  // Covering 390×844 scales the picture by 844 / 320 = 2.6375 to 633×844, which crops 121.5 from
  // each side. The sample at a quarter of the width then falls near column 83 of 240, still in the
  // left half.
  EXPECT_TRUE(near(window.pixel(w / 4, h / 4), qRgb(220, 40, 40)));
  EXPECT_TRUE(near(window.pixel(3 * w / 4, h / 4), qRgb(40, 200, 60)));
  EXPECT_TRUE(near(window.pixel(w / 4, 3 * h / 4), qRgb(40, 60, 220)));
  EXPECT_TRUE(near(window.pixel(3 * w / 4, 3 * h / 4), qRgb(230, 220, 40)));

  // The controller is declared after the driver and so destroyed before it. Popping the screen
  // first removes the state that holds a raw pointer to it.
  driver.navigator().pop();
  driver.pump(50);
}

TEST(CameraPreview, CoverRectFillsTheAreaAndKeepsTheAspect) {
  const QRectF area(0, 0, 390, 844);
  // The larger of the scales 390 / 640 and 844 / 480 wins, so the height fits exactly and the
  // width grows to about 1125, overflowing equally on both sides.
  const QRectF wide = coverRect(QSizeF(640, 480), area);
  EXPECT_DOUBLE_EQ(wide.height(), 844);
  EXPECT_NEAR(wide.width() / wide.height(), 640.0 / 480, 1e-9);
  EXPECT_NEAR(wide.center().x(), 195, 1e-9);
  // Here the width decides: 390 / 100 = 3.9 gives a height of 3900, centred at 422, so the top
  // lies at -1528.
  const QRectF tall = coverRect(QSizeF(100, 1000), area);
  EXPECT_DOUBLE_EQ(tall.width(), 390);
  EXPECT_NEAR(tall.center().y(), 422, 1e-9);
}

}  // namespace
}  // namespace ekyc

#include "camera_preview_test.moc"
