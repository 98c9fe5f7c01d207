#include "backend_fixture.h"

#include "mp4_probe.h"
#include "sample_bodies.h"

#include "card_image.h"
#include "step_codes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ekyc::backend::test {

json Reply::parsed() const { return nlohmann::json::parse(body, nullptr, false); }

std::vector<std::string> keysOf(const std::string& objectText, const std::string& member) {
  const auto parsed = nlohmann::ordered_json::parse(objectText);
  const auto& object = member.empty() ? parsed : parsed.at(member);
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

std::string jpegBytes(std::size_t size) {
  // A real card-sized picture, padded to the size with comment segments after its start
  // marker; below the picture's own size only the markers are real.
  const std::string picture = encodeGreyJpeg(320, 200);
  if (size < picture.size() + 4) {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    bytes.resize(size - 2, 'j');
    return bytes + "\xFF\xD9";
  }
  // A comment segment is its marker (2 bytes) and a length (2 bytes) that counts itself and
  // the up to 65533 bytes after it: 4 to 65537 bytes in all.
  std::string padding;
  std::size_t missing = size - picture.size();
  while (missing >= 4) {
    std::size_t segment = std::min<std::size_t>(missing, 65537);
    if (missing - segment > 0 && missing - segment < 4) segment -= 4;
    const std::size_t length = segment - 2;
    padding += "\xFF\xFE";
    padding += static_cast<char>(length >> 8);
    padding += static_cast<char>(length & 0xFF);
    padding.append(length - 2, 'j');
    missing -= segment;
  }
  return picture.substr(0, 2) + padding + picture.substr(2);
}

std::string mp4Bytes(std::size_t size, double seconds, bool videoTrack, int frames) {
  return sampleMp4(size, seconds, videoTrack, frames);
}

void BackendTest::SetUp() {
  char pattern[] = "/tmp/ekyc_backend_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  stateDir_ = pattern;
  startBackend(baseConfig());
}

void BackendTest::TearDown() {
  backend_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(stateDir_, ignored);
}

BackendConfig BackendTest::baseConfig() {
  BackendConfig config;
  config.stateDir = stateDir_;
  config.developmentMode = true;
  config.fixedOtp = kOtp;
  config.adminEnabled = true;
  config.clock = [offset = clockOffsetMs_] {
    return std::chrono::system_clock::now() + std::chrono::milliseconds(offset->load());
  };
  return config;
}

void BackendTest::startBackend(BackendConfig config) {
  backend_.reset();
  config_ = config;
  backend_ = std::make_unique<ReferenceBackend>(std::move(config));
  backend_->start();
}

void BackendTest::restartBackend() { startBackend(config_); }

namespace {

Reply toReply(const httplib::Result& result) {
  if (!result) return {};
  return {result->status, result->body, result->get_header_value("Content-Type")};
}

httplib::Headers headersWith(const std::string& token) {
  httplib::Headers headers = {{"clientId", "MOBILE_XRM/android"}, {"lang", "vi"}, {"channel", "SDK"}};
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return headers;
}

}  // namespace

Reply BackendTest::get(const std::string& path, const std::string& token) {
  httplib::Client client("127.0.0.1", backend_->port());
  return toReply(client.Get(path, headersWith(token)));
}

Reply BackendTest::post(const std::string& path, const std::string& body, const std::string& token) {
  httplib::Client client("127.0.0.1", backend_->port());
  return toReply(client.Post(path, headersWith(token), body, "application/json; charset=utf-8"));
}

Reply BackendTest::postJson(const std::string& path, const json& body, const std::string& token) {
  return post(path, body.dump(), token);
}

Reply BackendTest::upload(const std::string& path, const std::string& content, const std::string& token,
                          const std::string& fileName, const std::string& contentType, const std::string& field) {
  httplib::Client client("127.0.0.1", backend_->port());
  const httplib::MultipartFormDataItems items = {{field, content, fileName, contentType}};
  return toReply(client.Post(path, headersWith(token), items));
}

json BackendTest::registerApplicant(const std::string& pid, const std::string& phone, const char* path) {
  const auto reply = postJson(path, {{"phone", phone}, {"pid", pid}, {"channel", "MOBILE_XRM/android"},
                                     {"partnerCode", ""}});
  EXPECT_EQ(reply.status, 200) << reply.body;
  return reply.parsed();
}

Reply BackendTest::confirm(const std::string& pid, const std::string& phone, const std::string& session,
                           const std::string& otp) {
  return postJson(kConfirm, {{"phone", phone}, {"pid", pid}, {"channel", "MOBILE_XRM/android"},
                             {"sessionToConfirmed", session}, {"otp", otp}, {"partnerCode", ""}});
}

std::string BackendTest::signIn(const std::string& pid, const std::string& phone) {
  const auto registration = registerApplicant(pid, phone);
  const auto confirmed = confirm(pid, phone, registration["data"]["sessionToConfirmed"]).parsed();
  EXPECT_EQ(confirmed["status"], "SUCCESS") << confirmed.dump();
  return confirmed["data"].value("jwt", "");
}

json BackendTest::fourPointOneBody() { return sampleFourPointOneBody(); }

json BackendTest::fourPointTwoBody() { return sampleFourPointTwoBody(); }

void BackendTest::completeUpTo(const std::string& token, const std::string& step, bool settleNumber) {
  const std::string base = kPrivate;
  auto expectSuccess = [](const Reply& reply) {
    ASSERT_EQ(reply.status, 200) << reply.body;
    ASSERT_EQ(reply.parsed()["status"], "SUCCESS") << reply.body;
  };
  auto due = [&](const char* code) { return stepRank(code) <= stepRank(step); };
  if (due("2") && settleNumber) expectSuccess(post(base + "un-selected/special-account", "", token));
  if (due("3-1")) expectSuccess(upload(base + "pid/front", jpegBytes(), token));
  if (due("3-2")) expectSuccess(upload(base + "pid/back", jpegBytes(), token, "back.jpeg"));
  if (due("3-3")) expectSuccess(upload(base + "pid/liveness", mp4Bytes(), token, "liveness.mp4", "file/mp4"));
  if (due("4-1")) expectSuccess(postJson(base + "additional/information", fourPointOneBody(), token));
  if (due("4-2")) expectSuccess(postJson(base + "stepFourSubmit", fourPointTwoBody(), token));
}

std::string BackendTest::logText() const {
  std::ifstream in(backend_->config().logPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace ekyc::backend::test
