#include "backend_fixture.h"

#include <sys/stat.h>

namespace ekyc::backend::test {
namespace {

const std::string kFront = std::string(kPrivate) + "pid/front";
const std::string kBack = std::string(kPrivate) + "pid/back";

unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

std::uintmax_t bytesIn(const std::filesystem::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  return total;
}

class BackendStateFolder : public BackendTest {
 protected:
  std::filesystem::path leadFolder(const std::string& token) {
    const auto id = get(std::string(kPrivate) + "get-lead", token).parsed()["data"]["id"].get<long long>();
    return stateDir_ / "uploads" / std::to_string(id);
  }
};

// The database, log and uploads hold ID cards and faces: the owner's alone.
TEST_F(BackendStateFolder, EverythingInItIsTheOwnersAlone) {
  backend_.reset();
  std::filesystem::permissions(stateDir_, std::filesystem::perms::all);  // a folder left open by an older build
  restartBackend();
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "3-1");
  EXPECT_EQ(modeOf(stateDir_), 0700u);
  EXPECT_EQ(modeOf(stateDir_ / "uploads"), 0700u);
  EXPECT_EQ(modeOf(leadFolder(token)), 0700u);
  EXPECT_EQ(modeOf(leadFolder(token) / "front.jpg"), 0600u);
  for (const char* file : {"reference_backend.sqlite", "reference_backend.sqlite-wal", "reference_backend.log",
                           "token.key"}) {
    EXPECT_EQ(modeOf(stateDir_ / file), 0600u) << file;
  }
}

// A test video per lead filled 5 GB in two minutes: past its bound, uploads are refused
// plainly and nothing is stored.
TEST_F(BackendStateFolder, PastItsBoundUploadsAreRefusedPlainly) {
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "2");
  auto config = baseConfig();
  config.maxStateBytes = bytesIn(stateDir_) + 64 * 1024;
  startBackend(config);
  ASSERT_EQ(upload(kFront, jpegBytes(8192), token).parsed()["code"], "OCR-00");
  const auto refused = upload(kBack, jpegBytes(256 * 1024), token, "back.jpeg").parsed();
  EXPECT_EQ(refused["status"], "FAIL");
  EXPECT_EQ(refused["code"], "UPL-03");
  EXPECT_FALSE(refused["message"].get<std::string>().empty());
  EXPECT_FALSE(std::filesystem::exists(leadFolder(token) / "back.jpg"));
  EXPECT_EQ(get(std::string(kPrivate) + "leadInfo", token).parsed()["data"]["lastStepCode"], "3-1");
  EXPECT_EQ(upload(kBack, jpegBytes(8192), token, "back.jpeg").parsed()["code"], "OCR-00") << "what fits still goes";
}

// An application left unfinished lapses: its pictures go and it starts again.
TEST_F(BackendStateFolder, UnfinishedLeadsUntouchedForTheirTimeStartAgain) {
  auto config = baseConfig();
  config.leadTtl = std::chrono::hours(24);
  startBackend(config);
  const auto idle = signIn("079195000002", "0912345678");
  completeUpTo(idle, "3-2");
  const auto idleFolder = leadFolder(idle);
  ASSERT_TRUE(std::filesystem::exists(idleFolder / "back.jpg"));
  EXPECT_EQ(backend_->expireOldLeads(), 0) << "not yet";

  advanceClock(std::chrono::hours(23));
  const auto active = signIn("001199000321", "0944444444");
  completeUpTo(active, "3-1");
  const auto activeFolder = leadFolder(active);
  advanceClock(std::chrono::hours(2));
  EXPECT_EQ(backend_->expireOldLeads(), 1);
  EXPECT_FALSE(std::filesystem::exists(idleFolder));
  EXPECT_TRUE(std::filesystem::exists(activeFolder / "front.jpg")) << "touched within its time";
  const auto again = registerApplicant("079195000002", "0912345678");
  EXPECT_EQ(confirm("079195000002", "0912345678", again["data"]["sessionToConfirmed"]).parsed()["data"]["lastStep"],
            "1");
}

}  // namespace
}  // namespace ekyc::backend::test
