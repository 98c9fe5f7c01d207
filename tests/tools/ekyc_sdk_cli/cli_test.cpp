// ekyc-sdk as its users run it: JSON on standard output, an error on standard error and a
// non-zero status for bad input.

#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kSamples = EKYC_MODEL_SAMPLES;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
  nlohmann::json json() const { return nlohmann::json::parse(out); }
};

class EkycSdkCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart the same test run by two builds at once (x86-64 and arm64).
    _dir = fs::temp_directory_path() / ("ekyc_sdk_cli_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }

  CliRun run(const std::vector<std::string>& args) const {
    std::string command = EKYC_SDK_CLI;
    for (const std::string& a : args) command += " '" + a + "'";
    const fs::path err = _dir / "stderr.txt";
    command += " 2>'" + err.string() + "'";
    CliRun result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errFile(err);
    result.err.assign(std::istreambuf_iterator<char>(errFile), std::istreambuf_iterator<char>());
    return result;
  }

  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const fs::path path = _dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path _dir;
};

TEST_F(EkycSdkCli, CardValidationReportsTheClassAndTheSideCheck) {
  const std::string front = (kSamples / "cards/01_valid_front_CCCD.ppm").string();
  const CliRun onFront = run({"card", front, "--side", "front"});
  ASSERT_EQ(onFront.status, 0) << onFront.err;
  const auto json = onFront.json();
  EXPECT_EQ(json["result"], "valid_front_CCCD");
  EXPECT_EQ(json["isValid"], true);
  EXPECT_EQ(json["message"], "Mặt trước CCCD hợp lệ");
  EXPECT_EQ(json["scores"].size(), 26U);
  EXPECT_TRUE(json["scores"].contains("valid_PASSPORT"));

  const CliRun onBack = run({"card", front, "--side", "back"});
  ASSERT_EQ(onBack.status, 0) << onBack.err;
  EXPECT_EQ(onBack.json()["result"], "invalid_SIDE");
  EXPECT_EQ(onBack.json()["isValid"], false);

  // A whole picture on a 400 x 800 screen: only the card guide frame is judged.
  const CliRun framed = run({"card", (kSamples / "astronaut.ppm").string(), "--screen", "400x800"});
  ASSERT_EQ(framed.status, 0) << framed.err;
  EXPECT_EQ(framed.json()["crop"], (nlohmann::json{{"width", 118}, {"height", 73}}));
}

TEST_F(EkycSdkCli, DetectFindsTheFaceOfThePhotoAndNoneOnTheCoffeeCup) {
  const CliRun face = run({"detect", (kSamples / "astronaut.ppm").string()});
  ASSERT_EQ(face.status, 0) << face.err;
  const auto faces = face.json()["faces"];
  ASSERT_EQ(faces.size(), 1U);
  EXPECT_EQ(faces[0]["landmarks"].size(), 6U);
  EXPECT_GT(faces[0]["score"].get<double>(), 0.8);

  const CliRun none = run({"detect", (kSamples / "coffee.ppm").string()});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(none.json()["faces"].empty());
}

TEST_F(EkycSdkCli, FaceJudgementPassesTheCleanFaceAndNotTheMaskedOne) {
  const CliRun clean = run({"face", (kSamples / "face_clean.ppm").string()});
  ASSERT_EQ(clean.status, 0) << clean.err;
  const auto json = clean.json();
  EXPECT_EQ(json["detection"]["result"], "VALID");
  EXPECT_EQ(json["inside"].size(), 1U);
  EXPECT_LE(std::abs(json["detection"]["percent"].get<double>()), 100.0);
  EXPECT_EQ(json["liveness"]["result"], "VALID");
  EXPECT_EQ(json["liveness"]["message"], "Khuôn mặt hợp lệ");

  const CliRun masked = run({"face", (kSamples / "face_mask.ppm").string()});
  ASSERT_EQ(masked.status, 0) << masked.err;
  EXPECT_EQ(masked.json()["liveness"]["isValid"], false);

  const CliRun none = run({"face", (kSamples / "coffee.ppm").string(), "--screen", "400x800"});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.json()["detection"]["result"], "NO_FACE");
  EXPECT_EQ(none.json()["liveness"]["result"], "NO_FACE");
  EXPECT_FALSE(none.json()["liveness"].contains("scores"));
}

// Whole front-camera pictures of held-out people on the module's default screen: the oval
// is cut from the picture first, and the face count looks at the whole picture.
TEST_F(EkycSdkCli, FaceFramesWholeCameraPicturesAsTheLivenessScreenDoes) {
  const CliRun one = run({"face", (kSamples / "face_picture.ppm").string(), "--screen", "390x844"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.json()["inside"].size(), 1U);
  EXPECT_EQ(one.json()["liveness"]["result"], "VALID");

  const CliRun two = run({"face", (kSamples / "two_faces_picture.ppm").string(), "--screen", "390x844"});
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.json()["faces"].size(), 2U);
  EXPECT_EQ(two.json()["detection"]["result"], "TWO_FACE");
  EXPECT_EQ(two.json()["liveness"]["result"], "TWO_FACE");
}

// A folder: one row per image file in name order (other files ignored), an unreadable image
// reported in its row without stopping the rest, and a count of the results.
TEST_F(EkycSdkCli, FaceJudgesAFolderOfPhotosIntoATable) {
  const fs::path folder = _dir / "photos";
  fs::create_directories(folder);
  fs::copy_file(kSamples / "face_clean.ppm", folder / "a_clean.ppm");
  fs::copy_file(kSamples / "coffee.ppm", folder / "b_coffee.ppm");
  write("photos/c_broken.png", {'n', 'o', 't'});
  write("photos/notes.txt", {'x'});

  const CliRun table = run({"face", folder.string()});
  ASSERT_EQ(table.status, 0) << table.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = table.out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(table.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 5U) << table.out;
  EXPECT_EQ(lines[0].rfind("image", 0), 0U) << lines[0];
  EXPECT_EQ(lines[1].rfind("a_clean.ppm ", 0), 0U) << lines[1];
  EXPECT_NE(lines[1].find(" VALID "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("b_coffee.ppm ", 0), 0U) << lines[2];
  EXPECT_NE(lines[2].find("NO_FACE"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].rfind("c_broken.png ", 0), 0U) << lines[3];
  EXPECT_NE(lines[3].find("not an image"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4], "3 images: NO_FACE 1 VALID 1 unreadable 1");

  const CliRun json = run({"face", folder.string(), "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto records = json.json();
  ASSERT_EQ(records.size(), 3U);
  EXPECT_EQ(records[0]["liveness"]["result"], "VALID");
  EXPECT_EQ(records[1]["detection"]["result"], "NO_FACE");
  EXPECT_TRUE(records[2].contains("error"));

  fs::create_directories(_dir / "empty");
  const CliRun empty = run({"face", (_dir / "empty").string()});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("no image files"), std::string::npos) << empty.err;
  const CliRun single = run({"face", (kSamples / "face_clean.ppm").string(), "--json"});
  EXPECT_EQ(single.status, 2);
  EXPECT_NE(single.err.find("--json is for a folder"), std::string::npos) << single.err;
}

TEST_F(EkycSdkCli, ConvertsRawYuvAndBgraFramesToPng) {
  // 4 x 2 YUV 4:2:0 frame, every sample 128: the pixel is R 0x81, G 0x7E, B 0x80.
  const fs::path yuv = write("grey.yuv", std::vector<std::uint8_t>(8 + 2 + 2, 128));
  const fs::path yuvPng = _dir / "grey.png";
  const CliRun a = run({"convert", yuv.string(), yuvPng.string(), "--format", "yuv420", "--width", "4", "--height", "2"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.json()["width"], 4);
  const QImage grey(QString::fromStdString(yuvPng.string()));
  ASSERT_EQ(grey.size(), QSize(4, 2));
  EXPECT_EQ(grey.pixel(3, 1), qRgb(0x81, 0x7E, 0x80));

  // 2 x 1 BGRA: bytes B, G, R, A per pixel.
  const fs::path bgra = write("two.bgra", {10, 20, 30, 255, 200, 100, 50, 255});
  const fs::path bgraPng = _dir / "two.png";
  const CliRun b = run({"convert", bgra.string(), bgraPng.string(), "--format", "bgra", "--width", "2", "--height", "1"});
  ASSERT_EQ(b.status, 0) << b.err;
  const QImage two(QString::fromStdString(bgraPng.string()));
  EXPECT_EQ(two.pixel(0, 0), qRgb(30, 20, 10));
  EXPECT_EQ(two.pixel(1, 0), qRgb(50, 100, 200));

  // Interleaved chroma (pixel stride 2, row stride 4) as Android delivers it.
  const fs::path nv = write("nv.yuv", std::vector<std::uint8_t>(8 + 4 + 4, 128));
  const CliRun c = run({"convert", nv.string(), (_dir / "nv.png").string(), "--width", "4", "--height", "2",
                     "--chroma-pixel-stride", "2", "--chroma-row-stride", "4"});
  EXPECT_EQ(c.status, 0) << c.err;
}

TEST_F(EkycSdkCli, BadInputGetsAClearErrorAndANonZeroStatus) {
  const std::string text = write("notes.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}).string();
  const std::string shortFrame = write("short.yuv", std::vector<std::uint8_t>(11, 128)).string();
  const std::string missing = (_dir / "missing.png").string();
  const std::string card = (kSamples / "cards/01_valid_front_CCCD.ppm").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"card", missing}, 1, "no such file"},
      {{"detect", text}, 1, "not an image"},
      {{"face", missing}, 1, "no such file"},
      {{"convert", shortFrame, (_dir / "o.png").string(), "--width", "4", "--height", "2"}, 1,
       "raw frame too short: " + shortFrame + " holds 11 bytes, a 4x2 frame of this layout needs 12"},
      {{"convert", shortFrame, (_dir / "o.png").string(), "--width", "4"}, 2, "--width and --height are required"},
      {{"convert", missing, (_dir / "o.png").string(), "--width", "4", "--height", "2"}, 1, "no such file"},
      {{"card", card, "--side", "top"}, 2, "--side must be one of front, back"},
      {{"card", card, "--colour", "red"}, 2, "unknown option --colour"},
      {{"scan", card}, 2, "unknown command 'scan'"},
      {{"card", card, "--models", _dir.string()}, 1, "cannot load the model"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty() || c.status == 2) << r.out;
  }
}

TEST_F(EkycSdkCli, ABrokenModelFileIsRefused) {
  fs::create_directories(_dir / "models");
  write("models/face_detection_back.tflite", {'T', 'F', 'L', '3', 0, 0, 0, 0, 1, 2, 3});
  const CliRun r = run({"detect", (kSamples / "astronaut.ppm").string(), "--models", _dir.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot load the model " + (_dir / "models/face_detection_back.tflite").string()),
            std::string::npos)
      << r.err;
}

}  // namespace
