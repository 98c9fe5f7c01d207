// ekyc-sdk: the verification library on files, for ML and QA teams. One JSON record (for a
// folder of faces, a table) on standard output; errors on standard error with status 2
// (usage) or 1 (input, models).

#include "cli_args.h"
#include "commands.h"

#include <functional>
#include <iostream>
#include <map>

namespace {

constexpr const char* kUsage = R"(usage: ekyc-sdk COMMAND [ARGS]

  card IMAGE [--side front|back] [--screen WxH] [--models DIR]
      card validation of an image: the guide-frame crop itself, or with --screen a whole
      camera picture shown on a screen of that logical size (the card guide frame is cut)
  detect IMAGE [--models DIR]
      faces with their six landmarks, in fractions of the image
  face IMAGE|FOLDER [--screen WxH] [--camera front|back] [--platform android|ios] [--models DIR]
          [--json]
      the liveness screen's judgement of an upright camera picture: faces in it and in its
      oval guide frame, the detection verdict with the head turn, the liveness class; with
      --screen the picture is shown on a screen of that logical size and the liveness guide
      frame is cut from it, without it the picture is the guide-frame crop itself; for a
      folder, every image file in it (png, jpg, jpeg, ppm, bmp, webp) as a table with a
      count of the results, or with --json as a list of the records
  convert RAW OUT.png --format yuv420|bgra --width W --height H
          [--chroma-row-stride N] [--chroma-pixel-stride N]
      a raw camera frame to PNG; yuv420 files hold the Y plane (W x H bytes), then the U and
      the V plane (chroma row stride x ceil(H / 2) bytes each); bgra files W x H x 4 bytes

--models DIR: the folder that holds models/ (default: the source tree's assets folder)
)";

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, std::function<nlohmann::ordered_json(const std::vector<std::string>&)>> commands = {
      {"card", ekyc_cli::runCard},
      {"detect", ekyc_cli::runDetect},
      {"face", ekyc_cli::runFace},
      {"convert", ekyc_cli::runConvert}};
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  const auto command = commands.find(args[0]);
  if (command == commands.end()) {
    std::cerr << "ekyc-sdk: unknown command '" << args[0] << "'\n" << kUsage;
    return 2;
  }
  try {
    // A command that prints a table returns it as a JSON string.
    const nlohmann::ordered_json result = command->second({args.begin() + 1, args.end()});
    std::cout << (result.is_string() ? result.get<std::string>() : result.dump(2) + "\n");
    return 0;
  } catch (const ekyc_cli::UsageError& error) {
    std::cerr << "ekyc-sdk " << args[0] << ": " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "ekyc-sdk " << args[0] << ": " << error.what() << "\n";
    return 1;
  }
}
