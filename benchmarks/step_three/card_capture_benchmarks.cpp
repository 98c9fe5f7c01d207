#include "app/build_config.h"
#include "app/platform/camera/camera_frame_packing.h"
#include "app/platform/camera/sensor_frame_encoder.h"
#include "card_scene.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/card_validation.h"
#include "ekyc_sdk/utils/platform.h"
#include "step_three/card_picture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace ekyc {
namespace {

// The engine's answer, kept as the screen's callback would get it.
struct KeepCrop : ekyc_sdk::CardValidationCallBack {
  ekyc_sdk::RgbaImage crop;
  ekyc_sdk::CardValidationClass result{};
  int calls = 0;
  void takePicture(const ekyc_sdk::RgbaImage& image, ekyc_sdk::CardValidationClass r, bool) override {
    crop = image;
    result = r;
    ++calls;
  }
};

// The back camera of a phone (sensor at 90°) filming a card in the window, as the camera
// hands it over: padded NV21 at 1280×720.
ekyc_sdk::CameraFrame sensorFrame() {
  const QSize upright(720, 1280);
  const QImage picture = testing::cardScene(QStringLiteral("01_valid_front_CCCD"))->frameAt(0, upright);
  return encodeCameraFrame(sensorImageOf(picture, 90), FrameLayout::PaddedNv21);
}

std::shared_ptr<ekyc_sdk::SdkConfig> frontScreenConfig() {
  auto config = std::make_shared<ekyc_sdk::SdkConfig>();
  config->screenSize = {390, 844};
  config->maskView = {16, 210, 390 - 32, 228};
  config->validationStep = ekyc_sdk::ValidationStep::CARDFRONT;
  config->cameraDescription = {"back", ekyc_sdk::CameraLensDirection::back, 90};
  return config;
}

// From the tap to the callback: the latest frame copied as the camera's adapter copies it,
// then converted, turned upright, cropped to the window and classified (the card
// classifier's interpreter runs on one thread, the tapping one).
void BM_TapToCallback1280x720(benchmark::State& state) {
  ekyc_sdk::setPlatform(ekyc_sdk::Platform::Android);
  ekyc_sdk::setModelRoot(build_config::kModelAssetRoot);
  KeepCrop callback;
  ekyc_sdk::CardValidation validation(frontScreenConfig(), callback);
  if (!validation.cardLiveness().waitForLoad(std::chrono::seconds(30)) || !validation.cardLiveness().interpreter()) {
    state.SkipWithError("the card model did not load");
    return;
  }
  const auto frame = sensorFrame();
  const auto& planes = frame.planes;
  const CameraPlaneView y{planes[0].bytes.data(), planes[0].bytes.size(), planes[0].bytesPerRow, 1};
  const CameraPlaneView u{planes[1].bytes.data(), planes[1].bytes.size(), planes[1].bytesPerRow,
                          planes[1].bytesPerPixel.value_or(1)};
  const CameraPlaneView v{planes[2].bytes.data(), planes[2].bytes.size(), planes[2].bytesPerRow,
                          planes[2].bytesPerPixel.value_or(1)};
  for (auto _ : state) {
    const auto copied = packYuv420Frame(frame.width, frame.height, y, u, v);
    validation.detect(copied);
  }
  state.counters["crop_w"] = callback.crop.width();
  state.counters["crop_h"] = callback.crop.height();
  state.counters["class"] = static_cast<double>(callback.result);
}
BENCHMARK(BM_TapToCallback1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The accepted crop as JPEG at quality 100 (what is uploaded and shown).
void BM_CropJpegQuality100(benchmark::State& state) {
  ekyc_sdk::setPlatform(ekyc_sdk::Platform::Android);
  ekyc_sdk::setModelRoot(build_config::kModelAssetRoot);
  KeepCrop callback;
  ekyc_sdk::CardValidation validation(frontScreenConfig(), callback);
  validation.cardLiveness().waitForLoad(std::chrono::seconds(30));
  validation.detect(sensorFrame());
  if (callback.calls == 0) {
    state.SkipWithError("no crop");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) bytes = static_cast<std::size_t>(encodeJpeg(callback.crop, 100).size());
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CropJpegQuality100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ekyc

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
