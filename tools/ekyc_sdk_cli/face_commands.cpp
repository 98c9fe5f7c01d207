// ekyc-sdk detect IMAGE [--models DIR]
// ekyc-sdk face IMAGE|FOLDER [--screen WxH] [--camera front|back] [--platform android|ios] [--models DIR] [--json]

#include "commands.h"
#include "face_table.h"
#include "image_file.h"
#include "json_records.h"

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/utils/face_judgement.h"
#include "ekyc_sdk/utils/image_utils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace ekyc_cli {
namespace {

std::vector<ekyc_sdk::Detection> detect(ekyc_sdk::Detector& detector, const ekyc_sdk::RgbaImage& image) {
  auto faces = detector.predict(image);
  if (!faces) throw InputError("the face detector gave no result");
  return *faces;
}

}  // namespace

nlohmann::ordered_json runDetect(const std::vector<std::string>& args) {
  const CliArgs cli(args, {"models"});
  const std::string& path = cli.single("image file");
  ekyc_sdk::setModelRoot(cli.option("models", EKYC_DEFAULT_ASSET_ROOT));
  const ekyc_sdk::RgbaImage image = readImageFile(path);
  ekyc_sdk::Detector detector;
  requireLoaded(detector, ekyc_sdk::kFaceDetectorAsset);
  return {{"image", path},
          {"width", image.width()},
          {"height", image.height()},
          {"faces", detectionsJson(detect(detector, image))}};
}

namespace {

// The liveness screen's judgement of upright camera pictures with both models loaded once:
// faces in the whole picture and in its oval guide frame (the liveness screen's, on a
// screen of --screen's logical size), the head turn, and the liveness class of the crop.
class FaceJudge {
 public:
  explicit FaceJudge(const CliArgs& cli) {
    const std::string camera = cli.choice("camera", {"front", "back"}, "front");
    const std::string platform = cli.choice("platform", {"android", "ios"}, "ios");
    _screen = cli.size("screen");
    if (_screen) {
      _config.screenSize = {_screen->first, _screen->second};
      _config.maskView = {0, 173, _screen->first, _screen->second - 346};
    }
    _config.validationStep = ekyc_sdk::ValidationStep::CARDBACK;
    _config.cameraDescription.lensDirection =
        camera == "front" ? ekyc_sdk::CameraLensDirection::front : ekyc_sdk::CameraLensDirection::back;
    _os = platform == "ios" ? ekyc_sdk::Platform::iOS : ekyc_sdk::Platform::Android;
    ekyc_sdk::setModelRoot(cli.option("models", EKYC_DEFAULT_ASSET_ROOT));
    _detector.emplace();
    _liveness.emplace();
    requireLoaded(*_detector, ekyc_sdk::kFaceDetectorAsset);
    requireLoaded(*_liveness, ekyc_sdk::kFaceLivenessAsset);
  }

  nlohmann::ordered_json judge(const std::string& path) {
    const ekyc_sdk::RgbaImage image = readImageFile(path);
    const std::vector<ekyc_sdk::Detection> faces = detect(*_detector, image);
    // Without a screen the picture is the guide-frame crop itself.
    const ekyc_sdk::RgbaImage crop = _screen ? ekyc_sdk::ImageUtils::cropImage(image, _config) : image;
    const std::vector<ekyc_sdk::Detection> inside = detect(*_detector, crop);
    const ekyc_sdk::FaceDetectionVerdict detection =
        ekyc_sdk::judgeFaceDetection(faces, inside, _config.cameraDescription, _os);
    const std::optional<std::vector<float>> scores =
        inside.size() == 1 ? _liveness->predict(crop) : std::optional<std::vector<float>>();
    const ekyc_sdk::FaceValidationClass live = ekyc_sdk::judgeFaceLiveness(faces, inside, scores, 0.25);

    nlohmann::ordered_json livenessJson = {{"result", std::string(name(live))},
                                           {"isValid", live == ekyc_sdk::FaceValidationClass::VALID},
                                           {"message", std::string(vnMessage(live))}};
    if (scores) livenessJson["scores"] = scoresJson<ekyc_sdk::FaceValidationClass>(*scores);
    return {{"image", path},
            {"crop", {{"width", crop.width()}, {"height", crop.height()}}},
            {"faces", detectionsJson(faces)},
            {"inside", detectionsJson(inside)},
            {"detection",
             {{"result", std::string(name(detection.result))},
              {"isValid", detection.isValid},
              {"message", std::string(enMessage(detection.result))},
              {"percent", detection.percent}}},
            {"liveness", livenessJson}};
  }

 private:
  std::optional<std::pair<double, double>> _screen;
  ekyc_sdk::SdkConfig _config;
  ekyc_sdk::Platform _os = ekyc_sdk::Platform::iOS;
  std::optional<ekyc_sdk::Detector> _detector;
  std::optional<ekyc_sdk::FaceLiveness> _liveness;
};

// The image files of a folder (by extension), in name order.
std::vector<std::string> imageFiles(const std::filesystem::path& folder) {
  static const std::vector<std::string> kExtensions = {".png", ".jpg", ".jpeg", ".ppm", ".bmp", ".webp"};
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (entry.is_regular_file() && std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end()) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

nlohmann::ordered_json runFace(const std::vector<std::string>& args) {
  const CliArgs cli(args, {"screen", "camera", "platform", "models"}, {"json"});
  const std::string& path = cli.single("image file or folder");
  const bool folder = std::filesystem::is_directory(path);
  if (cli.flag("json") && !folder) throw UsageError("--json is for a folder; one image always gives JSON");
  if (!folder) return FaceJudge(cli).judge(path);

  const std::vector<std::string> files = imageFiles(path);
  if (files.empty()) throw InputError("no image files (png, jpg, jpeg, ppm, bmp, webp) in " + path);
  FaceJudge judge(cli);
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const std::string& file : files) {
    try {
      records.push_back(judge.judge(file));
    } catch (const InputError& error) {
      // One unreadable file is reported in its row; the rest of the folder is still judged.
      records.push_back({{"image", file}, {"error", error.what()}});
    }
  }
  if (cli.flag("json")) return records;
  return faceTable(records);
}

}  // namespace ekyc_cli
