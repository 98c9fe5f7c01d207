// ekyc-sdk convert RAW OUT.png --format yuv420|bgra --width W --height H
//                  [--chroma-row-stride N] [--chroma-pixel-stride N]

#include "commands.h"
#include "image_file.h"
#include "raw_frame_file.h"

#include "ekyc_sdk/utils/image_utils.h"

namespace ekyc_cli {

nlohmann::ordered_json runConvert(const std::vector<std::string>& args) {
  const CliArgs cli(args, {"format", "width", "height", "chroma-row-stride", "chroma-pixel-stride"});
  if (cli.positional().size() != 2) throw UsageError("expected a raw frame file and an output PNG file");
  const std::string& input = cli.positional()[0];
  const std::string& output = cli.positional()[1];
  const std::string format = cli.choice("format", {"yuv420", "bgra"}, "yuv420");
  const auto width = cli.number("width", 1);
  const auto height = cli.number("height", 1);
  if (!width || !height) throw UsageError("--width and --height are required");

  RawFrameLayout layout;
  layout.format = format == "bgra" ? ekyc_sdk::ImageFormatGroup::bgra8888 : ekyc_sdk::ImageFormatGroup::yuv420;
  layout.width = *width;
  layout.height = *height;
  layout.chromaPixelStride = cli.number("chroma-pixel-stride", 1).value_or(1);
  layout.chromaRowStride = cli.number("chroma-row-stride", 1).value_or(0);
  const ekyc_sdk::CameraFrame frame = readRawFrame(input, layout);
  const auto image = ekyc_sdk::ImageUtils::convertCameraImage(frame);
  if (!image) throw InputError("the frame in " + input + " does not convert");
  writePng(*image, output);
  return {{"input", input}, {"output", output}, {"format", format}, {"width", image->width()},
          {"height", image->height()}};
}

}  // namespace ekyc_cli
