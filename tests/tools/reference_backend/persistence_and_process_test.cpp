#include "backend_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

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

// The database of an earlier build: its OTP sessions have no issue time yet.
TEST_F(BackendPersistence, ADatabaseOfAnEarlierBuildIsTakenOver) {
  const auto file = backend_->config().databasePath;
  backend_.reset();
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, R"(
    CREATE TABLE leads (id INTEGER PRIMARY KEY AUTOINCREMENT, pid TEXT NOT NULL UNIQUE, phone TEXT NOT NULL,
      last_step TEXT NOT NULL DEFAULT '', type TEXT NOT NULL DEFAULT 'NORMAL', status TEXT NOT NULL DEFAULT 'NEW',
      is_etb INTEGER NOT NULL DEFAULT 0, account_number TEXT NOT NULL DEFAULT '', profile TEXT NOT NULL DEFAULT '{}',
      created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
    CREATE TABLE otp_sessions (id TEXT PRIMARY KEY, lead_id INTEGER NOT NULL REFERENCES leads(id),
      purpose TEXT NOT NULL, phone TEXT NOT NULL, code_hash TEXT NOT NULL, expires_at_ms INTEGER NOT NULL,
      attempts INTEGER NOT NULL DEFAULT 0, closed INTEGER NOT NULL DEFAULT 0);
    INSERT INTO leads (pid, phone, last_step, created_at, updated_at)
      VALUES ('079195000002', '0912345678', '1', '2026-01-01T00:00:00', '2026-01-01T00:00:00');
    INSERT INTO otp_sessions (id, lead_id, purpose, phone, code_hash, expires_at_ms)
      VALUES ('old1', 1, 'REGISTER', '0912345678', 'x', 0), ('old2', 1, 'REGISTER', '0912345678', 'x', 0),
             ('old3', 1, 'REGISTER', '0912345678', 'x', 0), ('old4', 1, 'REGISTER', '0912345678', 'x', 0),
             ('old5', 1, 'REGISTER', '0912345678', 'x', 0);
  )", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  restartBackend();
  const auto registration = registerApplicant("079195000002", "0912345678");
  ASSERT_EQ(registration["code"], "LEAD-01") << "sessions of the earlier build count as sent long ago";
  const auto confirmed = confirm("079195000002", "0912345678", registration["data"]["sessionToConfirmed"]);
  EXPECT_EQ(confirmed.parsed()["data"]["lastStep"], "1") << confirmed.body;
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

  int portIn(const std::string& out) {
    const auto at = out.find("REFERENCE_BACKEND_LISTENING port=");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 33));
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
  const int port = portIn(out);
  ASSERT_GT(port, 0) << out;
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

// A non-blocking connect to 127.0.0.1:port; the socket, or -1.
int startConnect(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    ::close(sock);
    return -1;
  }
  return sock;
}

bool isConnected(int sock) {
  pollfd ready{sock, POLLOUT, 0};
  int error = 0;
  socklen_t size = sizeof error;
  return ::poll(&ready, 1, 0) == 1 && ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// A burst of clients must not wait for the kernel's SYN retry (a second and more) because the
// backend's accept queue is full. The backend is stopped meanwhile, so its queue holds every
// connection the kernel completes for it, and nothing is taken off.
TEST_F(BackendExecutable, ABurstOfThirtyTwoClientsIsQueuedWithoutWaiting) {
  const int port = portIn(launch({"--port", "0", "--state-dir", stateDir_.string()}));
  ASSERT_GT(port, 0);
  constexpr int kClients = 32;
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  std::vector<int> sockets;
  for (int i = 0; i < kClients; ++i) sockets.push_back(startConnect(port));
  // Queued connections complete at once; one beyond the queue would never complete while the
  // backend is stopped, so the generous wait only guards a slow machine.
  int connected = 0;
  for (int wait = 0; wait < 300 && connected < kClients; ++wait) {
    usleep(10'000);
    connected = static_cast<int>(std::count_if(sockets.begin(), sockets.end(), isConnected));
  }
  ASSERT_EQ(kill(pid_, SIGCONT), 0);
  EXPECT_EQ(connected, kClients) << "connections beyond the listen backlog wait for the SYN retry";

  int answered = 0;
  for (const int sock : sockets) {
    if (sock < 0) continue;
    const int flags = fcntl(sock, F_GETFL);
    fcntl(sock, F_SETFL, flags & ~O_NONBLOCK);
    const std::string request = "GET /tutorial HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::string reply;
    if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      ssize_t n = 0;
      while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<std::size_t>(n));
    }
    if (reply.rfind("HTTP/1.1 200", 0) == 0) ++answered;
    ::close(sock);
  }
  EXPECT_EQ(answered, kClients);
}

TEST_F(BackendExecutable, RefusesUnsafeOrUnknownOptions) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--fixed-otp", "123456"}, {"--bogus"}, {"--port"}, {"--cards", "4"}, {"--scenario", "x=explode"},
           {"--otp-issue-limit", "0"}, {"--otp-issue-window", "0"}, {"--listen-backlog", "0"}}) {
    launch(options);
    EXPECT_EQ(finish(), 2) << options[0];
  }
  launch({"--help"});
  EXPECT_EQ(finish(), 0);
}

}  // namespace
}  // namespace ekyc::backend::test
