#include "backend_fixture.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace ekyc::backend::test {
namespace {

using BackendPersistence = BackendTest;

TEST_F(BackendPersistence, LeadAndTokenSurviveARestart) {
  const auto token = signIn("079195000002", "0912345678");
  completeUpTo(token, "3-1");
  restartBackend();

  EXPECT_EQ(get(std::string(kPrivate) + "get-lead", token).parsed()["data"]["fullName"], "TRẦN THỊ BÌNH")
      << "the signing key is kept beside the database";
  const auto again = registerApplicant("079195000002", "0912345678");
  EXPECT_EQ(again["code"], "LEAD-01");
  const auto confirmed = confirm("079195000002", "0912345678", again["data"]["sessionToConfirmed"]).parsed();
  EXPECT_EQ(confirmed["data"]["lastStep"], "3-1");
  EXPECT_EQ(confirmed["data"]["id"], get(std::string(kPrivate) + "get-lead", token).parsed()["data"]["id"]);
}

// Runs the executable as the module's main command does and reads the port from its output.
class BackendExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ekyc_backend_exe_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    stateDir_ = pattern;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(stateDir_);
  }

  // Starts it with the options and returns its standard output up to the listening line.
  std::string launch(std::vector<std::string> options) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv{const_cast<char*>(EKYC_REFERENCE_BACKEND_EXE)};
      for (auto& o : options) argv.push_back(o.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    FILE* stream = fdopen(out[0], "r");
    while (text.find("REFERENCE_BACKEND_LISTENING") == std::string::npos &&
           fgets(buffer, sizeof buffer, stream) != nullptr) {
      text += buffer;
    }
    fclose(stream);
    return text;
  }

  int finish() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path stateDir_;
  pid_t pid_ = -1;
};

TEST_F(BackendExecutable, PrintsWhereItsLogAndDatabaseAreAndThePortItListensOn) {
  const auto out = launch({"--port", "0", "--state-dir", stateDir_.string(), "--dev"});
  EXPECT_NE(out.find("REFERENCE_BACKEND_LOG path=" + (stateDir_ / "reference_backend.log").string()),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("REFERENCE_BACKEND_DATABASE path=" + (stateDir_ / "reference_backend.sqlite").string()),
            std::string::npos);
  const auto at = out.find("REFERENCE_BACKEND_LISTENING port=");
  ASSERT_NE(at, std::string::npos) << out;
  const int port = std::stoi(out.substr(at + 33));
  httplib::Client client("127.0.0.1", port);
  const auto help = client.Get("/tutorial");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 200);
  kill(pid_, SIGTERM);
  EXPECT_EQ(finish(), 0);
  EXPECT_TRUE(std::filesystem::exists(stateDir_ / "token.key"));
  EXPECT_EQ(std::filesystem::status(stateDir_ / "token.key").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST_F(BackendExecutable, RefusesUnsafeOrUnknownOptions) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--fixed-otp", "123456"}, {"--bogus"}, {"--port"}, {"--cards", "4"}, {"--scenario", "x=explode"}}) {
    launch(options);
    EXPECT_EQ(finish(), 2) << options[0];
  }
  launch({"--help"});
  EXPECT_EQ(finish(), 0);
}

}  // namespace
}  // namespace ekyc::backend::test
