#include "backend_fixture.h"
#include "card_image.h"

namespace ekyc::backend::test {
namespace {

const std::string kFront = std::string(kPrivate) + "pid/front";
const std::string kBack = std::string(kPrivate) + "pid/back";
const std::string kLiveness = std::string(kPrivate) + "pid/liveness";

class BackendDocuments : public BackendTest {
 protected:
  std::string lastStep(const std::string& token) {
    return get(std::string(kPrivate) + "leadInfo", token).parsed()["data"]["lastStepCode"];
  }
};

TEST_F(BackendDocuments, FrontReturnsTheCardReadingOfTheFixtureAndFillsTheLead) {
  const auto token = signIn("079195000002", "0912345678");
  EXPECT_EQ(upload(kFront, jpegBytes(), token).parsed()["code"], "LEAD-11") << "step 2 comes first";
  completeUpTo(token, "2");

  const auto reply = upload(kFront, jpegBytes(), token);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(keysOf(reply.body, "data"),
            (std::vector<std::string>{"pid", "name", "dob", "address", "code", "croppedImage", "doe", "home",
                                      "message", "nationality", "phone", "requestId", "residentialDistrict",
                                      "residentialDistrictCode", "residentialProvince", "residentialProvinceCode",
                                      "residentialStreet", "residentialWard", "residentialWardCode", "sessionId",
                                      "sex", "type", "typeNew"}));
  const auto data = reply.parsed()["data"];
  EXPECT_EQ(data["pid"], "079195000002");
  EXPECT_EQ(data["name"], "TRẦN THỊ BÌNH");
  EXPECT_EQ(data["doe"], "02/01/2035");
  EXPECT_TRUE(data["code"].is_number_integer());
  EXPECT_EQ(lastStep(token), "3-1");

  const auto lead = get(std::string(kPrivate) + "get-lead", token).parsed()["data"];
  EXPECT_EQ(lead["fullName"], "TRẦN THỊ BÌNH");
  EXPECT_EQ(lead["gender"], "1");
  EXPECT_EQ(lead["residentialWardCode"], "26740");
  EXPECT_EQ(lead["residentialAddress"], "45 Nguyễn Huệ");
}

TEST_F(BackendDocuments, WrongKindOrSizeOfFileIsRefusedAndTheStepCanBeRetried) {
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "2");
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(4000, 'p');
  struct Case {
    std::string path, content, name, type, field;
    int http;
    const char* code;
  };
  const std::vector<Case> cases = {
      {kFront, png, "front.jpeg", "file/jpeg", "file", 200, "UPL-01"},
      {kFront, jpegBytes(4096).substr(0, 4000), "front.jpeg", "file/jpeg", "file", 200, "UPL-01"},
      {kFront, jpegBytes(200), "front.jpeg", "file/jpeg", "file", 200, "UPL-02"},
      {kFront, jpegBytes(), "front.jpeg", "file/jpeg", "image", 400, "REQ-05"},
  };
  for (const auto& c : cases) {
    const auto reply = upload(c.path, c.content, token, c.name, c.type, c.field);
    EXPECT_EQ(reply.status, c.http) << c.code;
    EXPECT_EQ(reply.parsed()["status"], "FAIL") << c.code;
    EXPECT_EQ(reply.parsed()["code"], c.code);
    EXPECT_FALSE(reply.parsed()["message"].get<std::string>().empty());
  }
  EXPECT_EQ(post(kFront, R"({"file":"x"})", token).parsed()["code"], "REQ-05") << "a JSON body is no upload";
  EXPECT_EQ(lastStep(token), "2") << "a refused picture changes nothing";
  // Nor does it fix the account number: step 3 has not begun.
  EXPECT_EQ(post(std::string(kPrivate) + "select/special-account",
                 json{{"accountNumber", "0912345678"}, {"isPhone", true}}.dump(), token)
                .parsed()["code"],
            "ACC-00");

  ASSERT_EQ(upload(kFront, jpegBytes(), token).parsed()["status"], "SUCCESS");
  EXPECT_EQ(upload(kLiveness, mp4Bytes(), token, "liveness.mp4", "file/mp4").parsed()["code"], "LEAD-11")
      << "the back comes before the video";
  const auto back = upload(kBack, jpegBytes(), token, "back.jpeg");
  EXPECT_EQ(keysOf(back.body, "data"), (std::vector<std::string>{"issueDate", "issueLoc", "type"}));

  std::string truncated = mp4Bytes();
  truncated.resize(30);
  truncated.resize(8192, 'm');  // the moov box's size runs past the end
  struct Refused {
    std::string content;
    std::string code;
  };
  for (const auto& [notVideo, code] : std::vector<Refused>{{jpegBytes(8192), "UPL-01"},
                                                           {std::string(8192, '\0'), "UPL-01"},
                                                           {mp4Bytes(1000), "UPL-02"},
                                                           {truncated, "LIV-01"},
                                                           {mp4Bytes(16 * 1024, 7.0, false), "LIV-02"},
                                                           {mp4Bytes(16 * 1024, 7.0, true, 0), "LIV-04"},
                                                           {mp4Bytes(16 * 1024, 4.9), "LIV-03"}}) {
    const auto refused = upload(kLiveness, notVideo, token, "liveness.mp4", "file/mp4").parsed();
    EXPECT_EQ(refused["status"], "FAIL");
    EXPECT_EQ(refused["code"], code);
    EXPECT_FALSE(refused["message"].get<std::string>().empty()) << code;
  }
  EXPECT_EQ(lastStep(token), "3-2") << "a refused video moves nothing";
  const auto video = upload(kLiveness, mp4Bytes(), token, "liveness.mp4", "file/mp4");
  EXPECT_EQ(video.parsed()["code"], "LIV-00");
  EXPECT_EQ(keysOf(video.body, "data"), (std::vector<std::string>{"issueDate", "issueLoc"}));
  EXPECT_EQ(lastStep(token), "3-3");
  // The card was checked against the accepted face: a new picture now needs step 3 again.
  for (const auto& side : {kFront, kBack}) {
    EXPECT_EQ(upload(side, jpegBytes(), token).parsed()["code"], "LEAD-13") << side;
  }
  EXPECT_EQ(lastStep(token), "3-3");
}

TEST_F(BackendDocuments, PicturesThatDoNotDecodeOrAreSmallerThanTheCardWindowAreUnreadable) {
  auto config = baseConfig();
  config.minImageBytes = 0;  // plain grey pictures are small files
  startBackend(config);
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "2");
  const std::string whole = encodeGreyJpeg(320, 200);
  const std::string cutShort = whole.substr(0, whole.size() / 2) + "\xFF\xD9";  // markers right, scan cut
  const std::string markersOnly = "\xFF\xD8\xFF\xE0" + std::string(4000, 'j') + "\xFF\xD9";
  struct Case {
    std::string content;
    const char* code;
  };
  for (const auto& [content, code] : std::vector<Case>{{markersOnly, "OCR-02"},
                                                        {cutShort, "OCR-02"},
                                                        {encodeGreyJpeg(255, 400, 100), "OCR-03"},
                                                        {encodeGreyJpeg(400, 159, 100), "OCR-03"}}) {
    const auto reply = upload(kFront, content, token).parsed();
    EXPECT_EQ(reply["status"], "FAIL") << code;
    EXPECT_EQ(reply["code"], code);
    EXPECT_FALSE(reply["message"].get<std::string>().empty());
  }
  EXPECT_EQ(lastStep(token), "2");
  ASSERT_EQ(upload(kFront, encodeGreyJpeg(256, 160, 100), token).parsed()["status"], "SUCCESS") << "the smallest readable";
  EXPECT_EQ(upload(kBack, markersOnly, token, "back.jpeg").parsed()["code"], "OCR-02");
  EXPECT_EQ(lastStep(token), "3-1");
}

// A small progressive picture whose frame header declares `width` x `height`.
std::string progressiveDeclaring(int width, int height) {
  std::string bytes = encodeGreyJpeg(16, 16, 90, true);
  const auto frame = bytes.find("\xFF\xC2");
  if (frame == std::string::npos) return {};
  // Marker, length (2), precision (1), then the height and the width (2 each).
  bytes[frame + 5] = static_cast<char>(height >> 8);
  bytes[frame + 6] = static_cast<char>(height & 0xFF);
  bytes[frame + 7] = static_cast<char>(width >> 8);
  bytes[frame + 8] = static_cast<char>(width & 0xFF);
  return bytes;
}

// 1.7 KB declaring 65 500 x 65 500 pixels took 12 GiB and held every request for 30 s.
TEST_F(BackendDocuments, APictureDeclaringGigapixelsIsRefusedBeforeItIsDecoded) {
  auto config = baseConfig();
  config.minImageBytes = 0;
  startBackend(config);
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "2");
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{65'500, 65'500}, {8'001, 200}, {5'000, 4'001}}) {
    const auto bomb = progressiveDeclaring(width, height);
    ASSERT_FALSE(bomb.empty());
    const auto reply = upload(kFront, bomb, token).parsed();
    EXPECT_EQ(reply["code"], "OCR-04") << width << "x" << height;
    EXPECT_FALSE(reply["message"].get<std::string>().empty());
  }
  EXPECT_EQ(lastStep(token), "2");
  EXPECT_FALSE(std::filesystem::exists(stateDir_ / "uploads" / "1" / "front.jpg"));
  const auto progressive = encodeGreyJpeg(640, 400, 90, true);
  EXPECT_EQ(upload(kFront, progressive, token).parsed()["code"], "OCR-00") << "a progressive picture of a card's size";
}

TEST_F(BackendDocuments, OldIdCardHasNoExpiryDateAndItsBackReadsOldBack) {
  struct Case {
    const char* pid;
    const char* phone;
    const char* doe;
    const char* backType;
  };
  for (const auto& c : {Case{"201234567", "0912340001", "", "old_back"},
                        Case{"079195000002", "0912340002", "02/01/2035", "CCCD_CHIP"}}) {
    const auto token = signIn(c.pid, c.phone);
    completeUpTo(token, "2");
    const auto front = upload(kFront, jpegBytes(), token).parsed();
    EXPECT_EQ(front["data"]["pid"], c.pid);
    EXPECT_EQ(front["data"]["doe"], c.doe) << c.pid;
    const auto back = upload(kBack, jpegBytes(), token, "back.jpeg").parsed();
    EXPECT_EQ(back["status"], "SUCCESS");
    EXPECT_EQ(back["data"]["type"], c.backType) << c.pid;
    EXPECT_FALSE(back["data"]["issueDate"].get<std::string>().empty());
  }
}

TEST_F(BackendDocuments, CardOfAnotherIdNumberIsRefused) {
  // data/card_fixtures.json reads another number from this applicant's card.
  const auto token = signIn("001088000666", "0912340666");
  completeUpTo(token, "2");
  EXPECT_EQ(upload(kFront, jpegBytes(), token).parsed()["code"], "OCR-01");
}

TEST_F(BackendDocuments, UploadOverTheServerLimitGetsAJsonRefusal) {
  auto config = baseConfig();
  config.maxImageBytes = 8 * 1024;
  config.maxVideoBytes = 8 * 1024;
  startBackend(config);
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "2");
  EXPECT_EQ(upload(kFront, jpegBytes(9 * 1024), token).parsed()["code"], "UPL-02");
  const auto tooLarge = upload(kFront, jpegBytes(1200 * 1024), token);
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.parsed()["status"], "FAIL");
  EXPECT_EQ(tooLarge.parsed()["code"], "REQ-413");
}

}  // namespace
}  // namespace ekyc::backend::test

namespace ekyc::backend::test {
namespace {

TEST_F(BackendDocuments, AScenarioRejectsTheNextVideosThenTheServiceJudgesAgain) {
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "3-2");
  ASSERT_EQ(postJson("/__admin/scenarios", {{"path", kLiveness},
                                           {"action", "fail"},
                                           {"times", 2},
                                           {"message", "Khuôn mặt không khớp"}})
                .status,
            200);
  for (int i = 0; i < 2; ++i) {
    const auto rejected = upload(kLiveness, mp4Bytes(), token, "liveness.mp4", "file/mp4").parsed();
    EXPECT_EQ(rejected["status"], "FAIL") << i;
    EXPECT_EQ(rejected["message"], "Khuôn mặt không khớp") << i;
  }
  EXPECT_EQ(lastStep(token), "3-2");
  EXPECT_EQ(upload(kLiveness, mp4Bytes(), token, "liveness.mp4", "file/mp4").parsed()["code"], "LIV-00");
}

}  // namespace
}  // namespace ekyc::backend::test
