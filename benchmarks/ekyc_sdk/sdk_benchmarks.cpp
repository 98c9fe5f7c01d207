// Frame conversion against libyuv, rotation and crop, each shipped model's invoke (on free
// cores and with every thread on one core), and a whole card tap. The speed comparison
// with a peer runtime is benchmarks/litert/compare.mjs; Arm NN's reference backend is the
// tests' correctness oracle, far too slow to say anything about speed.
#include "bench_inputs.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/card_validation.h"
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ekyc_sdk/utils/platform.h"
#include "graph_writer.h"
#include "one_core.h"

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <map>

namespace ekyc_sdk {
namespace {

using bench::kHeight;
using bench::kWidth;
using bench::randomBytes;
using bench::yuvFrame;

CameraFrame bgraFrame() {
  return {ImageFormatGroup::bgra8888, kWidth, kHeight, {Plane{randomBytes(kWidth * kHeight * 4, 4), kWidth * 4, 4, kWidth, kHeight}}};
}

// As the card tap and the detection worker convert: into an image kept between frames.
void BM_Yuv420ToRgba(benchmark::State& state) {
  const CameraFrame frame = yuvFrame(static_cast<int>(state.range(0)));
  RgbaImage image;
  for (auto _ : state) {
    ImageUtils::convertCameraImageInto(frame, image);
    benchmark::DoNotOptimize(image.pixels().data());
  }
  state.SetLabel(state.range(0) == 1 ? "I420 planes" : "interleaved chroma");
}
BENCHMARK(BM_Yuv420ToRgba)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LibyuvI420ToArgb(benchmark::State& state) {
  const CameraFrame frame = yuvFrame(1);
  std::vector<std::uint8_t> argb(static_cast<std::size_t>(kWidth * kHeight * 4));
  for (auto _ : state) {
    libyuv::I420ToARGB(frame.planes[0].bytes.data(), kWidth, frame.planes[1].bytes.data(), kWidth / 2,
                       frame.planes[2].bytes.data(), kWidth / 2, argb.data(), kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(argb.data());
  }
  state.SetLabel("speed anchor; its formula differs");
}
BENCHMARK(BM_LibyuvI420ToArgb)->Unit(benchmark::kMillisecond);

void BM_Bgra8888ToRgba(benchmark::State& state) {
  const CameraFrame frame = bgraFrame();
  RgbaImage image;
  for (auto _ : state) {
    ImageUtils::convertCameraImageInto(frame, image);
    benchmark::DoNotOptimize(image.pixels().data());
  }
}
BENCHMARK(BM_Bgra8888ToRgba)->Unit(benchmark::kMillisecond);

// libyuv's "ARGB" is B, G, R, A in memory and its "ABGR" is R, G, B, A: the same job.
void BM_LibyuvArgbToAbgr(benchmark::State& state) {
  const CameraFrame frame = bgraFrame();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * kHeight * 4));
  for (auto _ : state) {
    libyuv::ARGBToABGR(frame.planes[0].bytes.data(), kWidth * 4, rgba.data(), kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetLabel("speed anchor");
}
BENCHMARK(BM_LibyuvArgbToAbgr)->Unit(benchmark::kMillisecond);

SdkConfig cardScreen() { return {{400, 800}, {16, 210, 368, 228}, ValidationStep::CARDFRONT, {"back", CameraLensDirection::back, 90}}; }

void BM_RotateAndCrop(benchmark::State& state) {
  const RgbaImage image = *ImageUtils::convertCameraImage(bgraFrame());
  const SdkConfig config = cardScreen();
  RgbaImage upright;
  RgbaImage crop;
  for (auto _ : state) {
    if (state.range(0) != 0) {
      image.rotateClockwiseInto(90, upright);
      ImageUtils::cropImageInto(upright, config, crop);
    } else {
      ImageUtils::cropImageInto(image, config, crop);
    }
    benchmark::DoNotOptimize(crop.pixels().data());
  }
  state.SetLabel(state.range(0) != 0 ? "rotate 90 + crop" : "crop only");
}
BENCHMARK(BM_RotateAndCrop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

using bench::shippedModels;

void invokeOurs(benchmark::State& state, const std::vector<std::uint8_t>* bytes, int threads) {
  Interpreter interpreter(Model::fromBytes(*bytes), {.threads = threads});
  const auto input = testing::randomValues(interpreter.input(0).size(), 9);
  std::copy(input.begin(), input.end(), interpreter.input(0).begin());
  for (auto _ : state) interpreter.invoke();
}

// N threads made while the cores are free, then all of them (and the caller) held on the
// caller's core: an invoke on a phone whose other cores are busy.
void invokeOnOneCore(benchmark::State& state, const std::vector<std::uint8_t>* bytes, int threads) {
  Interpreter interpreter(Model::fromBytes(*bytes), {.threads = threads});
  const auto input = testing::randomValues(interpreter.input(0).size(), 9);
  std::copy(input.begin(), input.end(), interpreter.input(0).begin());
  if (interpreter.threadCount() < threads) {
    // The interpreter takes no more threads than the process has cores: under a one-core
    // taskset this would time one thread twice.
    state.SkipWithError("the process may use fewer cores than threads: run it on two or more (taskset -c A,B)");
    return;
  }
  const bench::OneCore pinned(sched_getcpu());
  for (auto _ : state) interpreter.invoke();
  state.counters["threads"] = interpreter.threadCount();
  state.SetLabel("every thread on one core");
}

// A whole card tap on Android with the shipped card model: convert a 1280 x 720 YUV
// frame, rotate, crop, classify, call back.
void BM_CardTap(benchmark::State& state) {
  setPlatform(Platform::Android);
  const auto found = shippedModels().find("card_classifier");
  if (found == shippedModels().end()) {
    state.SkipWithError("the shipped card model is missing");
    return;
  }
  struct Ignore : CardValidationCallBack {
    void takePicture(const RgbaImage&, CardValidationClass, bool) override {}
  } callback;
  auto interpreter = std::make_shared<Interpreter>(Model::fromBytes(found->second),
                                                   InterpreterOptions{.threads = static_cast<int>(state.range(0))});
  CardValidation validation(std::make_shared<SdkConfig>(cardScreen()), callback, interpreter);
  const CameraFrame frame = yuvFrame(2);
  for (auto _ : state) validation.detect(frame);
  state.SetLabel("shipped card model, 1280 x 720 YUV, rotate 90");
}
BENCHMARK(BM_CardTap)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond);

const bool registered = [] {
  for (const auto& [name, bytes] : shippedModels()) {
    for (int threads : {1, 2}) {
      benchmark::RegisterBenchmark(("BM_Invoke/" + name + "/threads:" + std::to_string(threads)).c_str(), invokeOurs,
                                   &bytes, threads)
          ->Unit(benchmark::kMillisecond);
    }
    for (int threads : {1, 2}) {
      benchmark::RegisterBenchmark(("BM_InvokeOnOneCore/" + name + "/threads:" + std::to_string(threads)).c_str(),
                                   invokeOnOneCore, &bytes, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
}  // namespace ekyc_sdk
