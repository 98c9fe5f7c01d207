// ekyc-sdk detect IMAGE [--models DIR]
// ekyc-sdk face IMAGE [--screen WxH] [--camera front|back] [--platform android|ios] [--models DIR]

#include "commands.h"
#include "image_file.h"
#include "json_records.h"

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/utils/face_judgement.h"
#include "ekyc_sdk/utils/image_utils.h"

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

// The liveness screen's judgement of one upright camera picture: faces in the whole
// picture and in its oval guide frame (the liveness screen's, on a screen of --screen's
// logical size), the head turn, and the liveness class of the crop.
nlohmann::ordered_json runFace(const std::vector<std::string>& args) {
  const CliArgs cli(args, {"screen", "camera", "platform", "models"});
  const std::string& path = cli.single("image file");
  const std::string camera = cli.choice("camera", {"front", "back"}, "front");
  const std::string platform = cli.choice("platform", {"android", "ios"}, "ios");
  ekyc_sdk::setModelRoot(cli.option("models", EKYC_DEFAULT_ASSET_ROOT));
  const ekyc_sdk::RgbaImage image = readImageFile(path);

  const auto screen = cli.size("screen");
  ekyc_sdk::SdkConfig config;
  if (screen) {
    config.screenSize = {screen->first, screen->second};
    config.maskView = {0, 173, screen->first, screen->second - 346};
  }
  config.validationStep = ekyc_sdk::ValidationStep::CARDBACK;
  config.cameraDescription.lensDirection =
      camera == "front" ? ekyc_sdk::CameraLensDirection::front : ekyc_sdk::CameraLensDirection::back;
  const ekyc_sdk::Platform os = platform == "ios" ? ekyc_sdk::Platform::iOS : ekyc_sdk::Platform::Android;

  ekyc_sdk::Detector detector;
  ekyc_sdk::FaceLiveness liveness;
  requireLoaded(detector, ekyc_sdk::kFaceDetectorAsset);
  requireLoaded(liveness, ekyc_sdk::kFaceLivenessAsset);
  const std::vector<ekyc_sdk::Detection> faces = detect(detector, image);
  // Without a screen the picture is the guide-frame crop itself.
  const ekyc_sdk::RgbaImage crop = screen ? ekyc_sdk::ImageUtils::cropImage(image, config) : image;
  const std::vector<ekyc_sdk::Detection> inside = detect(detector, crop);
  const ekyc_sdk::FaceDetectionVerdict detection =
      ekyc_sdk::judgeFaceDetection(faces, inside, config.cameraDescription, os);
  const std::optional<std::vector<float>> scores =
      inside.size() == 1 ? liveness.predict(crop) : std::optional<std::vector<float>>();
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

}  // namespace ekyc_cli
