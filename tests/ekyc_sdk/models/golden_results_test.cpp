// The same answers on every processor: the shipped models' outputs on the sample images
// (detector boxes and landmarks, both classifiers' scores) against the outputs recorded
// from the x86-64 build in golden_results.json, within 1e-4; and camera frame conversion
// (every layout, the quarter turns, the guide-frame crop) bit for bit, as hashes. The
// arm64 build runs the same test under qemu.
//
// Re-recording, after a model or a sample image changed on purpose, or after a kernel
// change that moved results (the test names the file that changed when it can): on
// x86-64, with the release (or any x86-64) build,
//
//   cmake --build --preset release --target ekyc_sdk_golden_tests
//   EKYC_RECORD_GOLDENS=$PWD/tests/ekyc_sdk/models/golden_results.json build/release/tests/ekyc_sdk/models/ekyc_sdk_golden_tests
//
// then check the arm64 build agrees (ctest --preset arm64 -R GoldenResults) and commit the
// file. While EKYC_RECORD_GOLDENS is set, each test writes its part of the file instead of
// comparing.

#include "ekyc_sdk/ai_service/card_liveness.h"
#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/ai_service/model_assets.h"
#include "ekyc_sdk/utils/image_utils.h"
#include "ppm_image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ekyc_sdk {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

const fs::path kSamples = EKYC_MODEL_SAMPLES;
const fs::path kGoldens = EKYC_GOLDEN_RESULTS;
constexpr double kTolerance = 1e-4;

// 64-bit FNV-1a: a plain byte hash that is the same on every processor.
class Fnv {
 public:
  void add(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) _hash = (_hash ^ bytes[i]) * 0x100000001b3ULL;
  }
  // Pixels byte by byte in memory order (R, G, B, A), independent of the host's byte order.
  void add(const RgbaImage& image) {
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height())};
    for (std::uint32_t value : size) addWord(value);
    for (std::uint32_t pixel : image.pixels()) addWord(pixel);
  }
  std::string hex() const {
    std::ostringstream out;
    out << std::hex << _hash;
    return out.str();
  }

 private:
  void addWord(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    add(bytes, 4);
  }
  std::uint64_t _hash = 0xcbf29ce484222325ULL;
};

std::string fileHash(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Fnv fnv;
  fnv.add(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return fnv.hex();
}

// Every sample image, by its path under the samples folder, in a fixed order.
std::vector<std::string> sampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(kSamples)) {
    if (entry.is_regular_file() && entry.path().extension() == ".ppm") {
      names.push_back(entry.path().lexically_relative(kSamples).generic_string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

const char* recordPath() { return std::getenv("EKYC_RECORD_GOLDENS"); }

json readJson(const fs::path& path) {
  std::ifstream file(path);
  if (!file) return json::object();
  return json::parse(file);
}

// Writes one part of the goldens file, keeping the others.
void record(const std::string& part, json value) {
  const fs::path path = recordPath();
  json all = readJson(path);
  all[part] = std::move(value);
  std::ofstream(path) << all.dump(1) << '\n';
}

std::string reRecordHint() {
  return "; if that change was meant, re-record the goldens as golden_results_test.cpp says";
}

// The recorded part, after checking that the model and the samples it came from are the
// ones here now. Null (with a failure) when they are not.
json expectedPart(const std::string& part, std::string_view asset) {
  const json all = readJson(kGoldens);
  if (!all.contains(part)) {
    ADD_FAILURE() << kGoldens << " has no part \"" << part << "\"" << reRecordHint();
    return nullptr;
  }
  const json& recorded = all[part];
  if (!asset.empty()) {
    const std::string now = fileHash(assetPath(asset));
    if (recorded.value("model", "") != now) {
      ADD_FAILURE() << asset << " is not the model the goldens were recorded with" << reRecordHint();
      return nullptr;
    }
  }
  return recorded;
}

// Returns the largest difference found.
double expectNear(const json& expected, const std::vector<double>& actual, const std::string& what) {
  EXPECT_EQ(expected.size(), actual.size()) << what;
  double worst = 0;
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    EXPECT_NEAR(actual[i], expected[i].get<double>(), kTolerance) << what << ", value " << i;
    worst = std::max(worst, std::fabs(actual[i] - expected[i].get<double>()));
  }
  return worst;
}

// One model over every sample: `outputs` gives the values recorded for one image.
void checkOrRecord(const std::string& part, std::string_view asset,
                   const std::function<std::vector<std::vector<double>>(const RgbaImage&)>& outputs) {
  const std::vector<std::string> names = sampleNames();
  ASSERT_FALSE(names.empty()) << "no sample images under " << kSamples;
  if (recordPath() != nullptr) {
    json samples = json::object();
    for (const std::string& name : names) {
      samples[name] = {{"file", fileHash(kSamples / name)}, {"outputs", outputs(testing::readPpm(kSamples / name))}};
    }
    record(part, {{"model", fileHash(assetPath(asset))}, {"samples", samples}});
    return;
  }
  const json expected = expectedPart(part, asset);
  if (expected.is_null()) return;
  const json& samples = expected["samples"];
  std::vector<std::string> recordedNames;
  for (const auto& [name, value] : samples.items()) recordedNames.push_back(name);
  ASSERT_EQ(recordedNames, names) << "the sample images are not the ones recorded" << reRecordHint();
  double worst = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const json& sample = samples[name];
    if (sample["file"] != fileHash(kSamples / name)) {
      ADD_FAILURE() << "sample changed since the goldens were recorded" << reRecordHint();
      continue;
    }
    const auto actual = outputs(testing::readPpm(kSamples / name));
    ASSERT_EQ(sample["outputs"].size(), actual.size()) << "how many outputs (faces)";
    for (std::size_t i = 0; i < actual.size(); ++i) {
      worst = std::max(worst, expectNear(sample["outputs"][i], actual[i], "output " + std::to_string(i)));
    }
  }
  std::printf("%s: largest difference from the recorded results %.3g\n", part.c_str(), worst);
}

// This binary holds only these tests: the model root is the source tree's for all of them.
class GoldenResults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setModelRoot(EKYC_SDK_ASSET_ROOT); }
};

// The owner once its shipped model has loaded (a failure otherwise).
template <typename Owner>
void expectLoaded(Owner& owner) {
  ASSERT_TRUE(owner.waitForLoad(120s)) << "no model after two minutes";
  ASSERT_NE(owner.interpreter(), nullptr) << "the shipped model did not load";
}

// One list per face, best first: score, xMin, yMin, width, height, then x and y of the six
// landmarks.
TEST_F(GoldenResults, DetectorBoxesAndLandmarks) {
  Detector detector(nullptr, 1);  // one thread gives the same floats, and is quicker under emulation
  expectLoaded(detector);
  if (HasFatalFailure()) return;
  checkOrRecord("detector", kFaceDetectorAsset, [&](const RgbaImage& image) {
    std::vector<std::vector<double>> faces;
    const std::vector<Detection> detections = detector.predict(image).value();
    for (const Detection& d : detections) {
      std::vector<double> face{d.score, d.xMin, d.yMin, d.width, d.height};
      for (const Landmark& l : d.landmarks) face.insert(face.end(), {l.x, l.y});
      faces.push_back(face);
    }
    return faces;
  });
}

template <typename Classifier>
std::function<std::vector<std::vector<double>>(const RgbaImage&)> scoresOf(Classifier& classifier) {
  return [&classifier](const RgbaImage& image) {
    const std::vector<float> scores = classifier.predict(image).value();
    return std::vector<std::vector<double>>{{scores.begin(), scores.end()}};
  };
}

TEST_F(GoldenResults, CardClassifierScores) {
  CardLiveness card;
  expectLoaded(card);
  if (HasFatalFailure()) return;
  checkOrRecord("cardClassifier", kCardClassifierAsset, scoresOf(card));
}

TEST_F(GoldenResults, LivenessClassifierScores) {
  FaceLiveness face;
  expectLoaded(face);
  if (HasFatalFailure()) return;
  checkOrRecord("livenessClassifier", kFaceLivenessAsset, scoresOf(face));
}

// Bytes that are the same on every processor (no library distribution involved).
std::vector<std::uint8_t> noise(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (auto& b : bytes) {
    seed = seed * 1664525U + 1013904223U;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// Chroma planes as the camera facility hands them: `pixelStride` 1 (planar) or 2 (the
// interleaved layout, each plane a view starting one byte after the other), rows of
// `rowStride` bytes.
CameraFrame yuvFrame(int width, int height, int pixelStride, int rowStride, std::uint32_t seed) {
  CameraFrame frame{ImageFormatGroup::yuv420, width, height, {}};
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  frame.planes.push_back({noise(w * h, seed), width, 1, {}, {}});
  const std::size_t chromaBytes = static_cast<std::size_t>(rowStride) * ((h + 1) / 2);
  if (pixelStride == 1) {
    frame.planes.push_back({noise(chromaBytes, seed + 1), rowStride, 1, {}, {}});
    frame.planes.push_back({noise(chromaBytes, seed + 2), rowStride, 1, {}, {}});
  } else {
    const std::vector<std::uint8_t> both = noise(chromaBytes + 1, seed + 1);
    frame.planes.push_back({{both.begin(), both.end() - 1}, rowStride, 2, {}, {}});
    frame.planes.push_back({{both.begin() + 1, both.end()}, rowStride, 2, {}, {}});
  }
  return frame;
}

CameraFrame bgraFrame(int width, int height, std::uint32_t seed) {
  CameraFrame frame{ImageFormatGroup::bgra8888, width, height, {}};
  frame.planes.push_back({noise(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, seed), width * 4,
                          4, width, height});
  return frame;
}

// Per layout: the converted image, its quarter turns and its guide-frame crop.
json frameHashes() {
  struct Layout {
    std::string name;
    CameraFrame frame;
  };
  const Layout layouts[] = {
      {"yuv420_planar_640x480", yuvFrame(640, 480, 1, 320, 11)},
      {"yuv420_planar_odd_33x17", yuvFrame(33, 17, 1, 17, 12)},
      {"yuv420_interleaved_640x480", yuvFrame(640, 480, 2, 640, 13)},
      {"yuv420_interleaved_padded_rows_35x9", yuvFrame(35, 9, 2, 48, 14)},
      {"bgra8888_480x640", bgraFrame(480, 640, 15)},
      {"bgra8888_odd_31x7", bgraFrame(31, 7, 16)},
  };
  const SdkConfig card{{400, 800}, {16, 210, 368, 228}, ValidationStep::CARDFRONT, {}};
  json hashes = json::object();
  for (const Layout& layout : layouts) {
    const auto image = ImageUtils::convertCameraImage(layout.frame);
    if (!image) {
      hashes[layout.name] = "no image";
      continue;
    }
    json steps = json::object();
    for (int degrees : {0, 90, 180, 270}) {
      Fnv fnv;
      fnv.add(image->rotatedClockwise(degrees));
      steps["turned_" + std::to_string(degrees)] = fnv.hex();
    }
    Fnv crop;
    crop.add(ImageUtils::cropImage(*image, card));
    steps["card_crop"] = crop.hex();
    hashes[layout.name] = steps;
  }
  // The pixel formula over a grid of all luma values and every fifth chroma value.
  Fnv formula;
  for (int y = 0; y < 256; ++y) {
    for (int u = 0; u < 256; u += 5) {
      for (int v = 0; v < 256; v += 5) {
        const std::uint32_t pixel = ImageUtils::yuv2rgb(y, u, v);
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                                       static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 24)};
        formula.add(bytes, 4);
      }
    }
  }
  hashes["yuv2rgb_grid"] = formula.hex();
  return hashes;
}

TEST_F(GoldenResults, FrameConversionIsBitExact) {
  const json hashes = frameHashes();
  if (recordPath() != nullptr) {
    record("frameConversion", hashes);
    return;
  }
  const json expected = expectedPart("frameConversion", "");
  if (expected.is_null()) return;
  for (const auto& [layout, value] : hashes.items()) {
    EXPECT_EQ(value, expected.value(layout, json())) << layout;
  }
  EXPECT_EQ(expected.size(), hashes.size()) << "layouts recorded and checked";
}

}  // namespace
}  // namespace ekyc_sdk
