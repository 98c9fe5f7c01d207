// ekyc-sdk card IMAGE --side front|back [--screen WxH] [--models DIR]

#include "commands.h"
#include "image_file.h"
#include "json_records.h"

#include "ekyc_sdk/card_validation.h"
#include "ekyc_sdk/utils/image_utils.h"

namespace ekyc_cli {
namespace {

struct Verdict : ekyc_sdk::CardValidationCallBack {
  void takePicture(const ekyc_sdk::RgbaImage& image, ekyc_sdk::CardValidationClass value, bool valid) override {
    crop = image;
    result = value;
    isValid = valid;
    called = true;
  }
  ekyc_sdk::RgbaImage crop;
  ekyc_sdk::CardValidationClass result = ekyc_sdk::CardValidationClass::invalid_background;
  bool isValid = false;
  bool called = false;
};

}  // namespace

nlohmann::ordered_json runCard(const std::vector<std::string>& args) {
  const CliArgs cli(args, {"side", "screen", "models"});
  const std::string& path = cli.single("image file");
  const std::string side = cli.choice("side", {"front", "back"}, "front");
  const auto screen = cli.size("screen");
  ekyc_sdk::setModelRoot(cli.option("models", EKYC_DEFAULT_ASSET_ROOT));
  ekyc_sdk::RgbaImage image = readImageFile(path);

  auto config = std::make_shared<ekyc_sdk::SdkConfig>();
  config->validationStep = side == "front" ? ekyc_sdk::ValidationStep::CARDFRONT : ekyc_sdk::ValidationStep::CARDBACK;
  if (screen) {
    // The image is a whole camera picture shown on that screen: judge the card guide frame.
    config->screenSize = {screen->first, screen->second};
    config->maskView = {16, 210, screen->first - 32, 228};
    image = ekyc_sdk::ImageUtils::cropImage(image, *config);
  }
  Verdict verdict;
  ekyc_sdk::CardValidation validation(config, verdict);
  requireLoaded(validation.cardLiveness(), ekyc_sdk::kCardClassifierAsset);
  validation.detectImage(image);
  const auto scores = validation.cardLiveness().predict(image);
  if (!verdict.called || !scores) throw InputError("the card model gave no result for " + path);
  return {{"image", path},
          {"side", side},
          {"crop", {{"width", verdict.crop.width()}, {"height", verdict.crop.height()}}},
          {"result", std::string(name(verdict.result))},
          {"isValid", verdict.isValid},
          {"message", std::string(message(verdict.result))},
          {"scores", scoresJson<ekyc_sdk::CardValidationClass>(*scores)}};
}

}  // namespace ekyc_cli
