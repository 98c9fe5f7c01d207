#include "backend_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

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

// A backend started by a tool ends with it, even when the tool is killed.
TEST_F(BackendExecutable, WithExitWithParentItEndsWhenItsParentIsKilled) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphaned backend comes to this process
  int out[2], pidPipe[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(pidPipe), 0);
  const std::string state = stateDir_.string();
  const pid_t parent = fork();
  if (parent == 0) {
    const pid_t backend = fork();
    if (backend == 0) {
      dup2(out[1], STDOUT_FILENO);
      const char* argv[] = {EKYC_REFERENCE_BACKEND_EXE, "--port", "0", "--state-dir", state.c_str(), "--exit-with-parent",
                            nullptr};
      execv(argv[0], const_cast<char* const*>(argv));
      _exit(127);
    }
    (void)!write(pidPipe[1], &backend, sizeof backend);
    for (;;) pause();
  }
  close(out[1]);
  close(pidPipe[1]);
  pid_t backend = -1;
  ASSERT_EQ(read(pidPipe[0], &backend, sizeof backend), static_cast<ssize_t>(sizeof backend));
  close(pidPipe[0]);
  std::string text;
  char buffer[256];
  FILE* stream = fdopen(out[0], "r");
  while (text.find("REFERENCE_BACKEND_LISTENING") == std::string::npos && fgets(buffer, sizeof buffer, stream)) {
    text += buffer;
  }
  fclose(stream);
  ASSERT_GT(portIn(text), 0) << text;

  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  int status = 0;
  pid_t ended = 0;
  for (int wait = 0; wait < 1000 && ended == 0; ++wait) {  // 10 s at most
    ended = waitpid(backend, &status, WNOHANG);
    if (ended == 0) usleep(10'000);
  }
  if (ended == 0) kill(backend, SIGKILL), waitpid(backend, nullptr, 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(ended, backend) << "the backend outlived its parent";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it stops as on SIGTERM";
}

// Uploads used to be written in place: a kill -9 under load left accepted pictures and
// videos cut short while the lead said the step was done. Killed in the middle of a stream
// of uploads and started again, the backend holds every file whole: the one of an upload
// it accepted or of one it was still taking, never a mix or a part.
TEST_F(BackendExecutable, KilledDuringUploadsItKeepsEveryStoredFileWhole) {
  const std::vector<std::string> options = {"--port", "0", "--state-dir", stateDir_.string(), "--dev",
                                            "--fixed-otp", "123456", "--otp-issue-limit", "1000"};
  int port = portIn(launch(options));
  ASSERT_GT(port, 0);
  const std::string base = "/user-api/lead-auth/private/api/";
  struct Lead {
    std::string token;
    long long id = 0;
    std::string file;  // the upload this lead repeats
  };
  const auto signIn = [&](const std::string& pid, const std::string& phone) {
    httplib::Client client("127.0.0.1", port);
    const json applicant = {{"phone", phone}, {"pid", pid}, {"channel", "x"}, {"partnerCode", ""}};
    const auto registered = client.Post("/user-api/lead-auth/public/api/register", applicant.dump(), "application/json");
    auto confirmation = applicant;
    confirmation["sessionToConfirmed"] = json::parse(registered->body, nullptr, false)["data"]["sessionToConfirmed"];
    confirmation["otp"] = "123456";
    const auto confirmed = client.Post("/user-api/lead-auth/public/api/confirmOTP", confirmation.dump(), "application/json");
    return json::parse(confirmed->body, nullptr, false)["data"];
  };
  std::mutex sentMutex;
  std::map<std::string, std::set<std::size_t>> sent;  // "<id>/<file>" -> hashes of what was sent
  const auto send = [&](const Lead& lead, const std::string& name, const std::string& bytes) {
    {
      std::lock_guard lock(sentMutex);
      sent[std::to_string(lead.id) + "/" + name].insert(std::hash<std::string>{}(bytes));
    }
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(10));
    const std::string path = name == "front.jpg" ? "pid/front" : name == "back.jpg" ? "pid/back" : "pid/liveness";
    const httplib::MultipartFormDataItems items = {{"file", bytes, name, "file/jpeg"}};
    const auto reply = client.Post(base + path, {{"Authorization", "Bearer " + lead.token}}, items);
    return reply && reply->status == 200 && json::parse(reply->body, nullptr, false).value("status", "") == "SUCCESS";
  };
  // A different picture or video each time: a counter in its padding.
  const auto numbered = [](std::string bytes, std::size_t at, int n) {
    const auto digits = std::to_string(n);
    std::copy(digits.begin(), digits.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  const std::string picture = jpegBytes(1024 * 1024);
  const std::string video = mp4Bytes(4 * 1024 * 1024);
  const auto content = [&](const std::string& name, int n) {
    return name == "liveness.mp4" ? numbered(video, video.size() - 64, n) : numbered(picture, 8, n);
  };

  std::vector<Lead> leads;
  for (int i = 0; i < 6; ++i) {
    const auto data = signIn("0011990005" + std::to_string(10 + i), "09123450" + std::to_string(10 + i));
    Lead lead{data["jwt"].get<std::string>(), data["id"].get<long long>(),
              i < 2 ? "front.jpg" : i < 4 ? "back.jpg" : "liveness.mp4"};
    httplib::Client client("127.0.0.1", port);
    client.Post(base + "un-selected/special-account", {{"Authorization", "Bearer " + lead.token}}, "", "application/json");
    ASSERT_TRUE(send(lead, "front.jpg", content("front.jpg", 0)));
    ASSERT_TRUE(send(lead, "back.jpg", content("back.jpg", 0)));
    if (lead.file == "liveness.mp4") ASSERT_TRUE(send(lead, "liveness.mp4", content("liveness.mp4", 0)));
    leads.push_back(lead);
  }

  std::mt19937 random(20261220);
  for (int round = 0; round < 4; ++round) {
    std::atomic<bool> killed{false};
    std::vector<std::thread> uploaders;
    for (const auto& lead : leads) {
      uploaders.emplace_back([&, lead, round] {
        for (int n = 1; !killed; ++n) send(lead, lead.file, content(lead.file, round * 100000 + n));
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 500));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    killed = true;
    for (auto& uploader : uploaders) uploader.join();

    port = portIn(launch(options));
    ASSERT_GT(port, 0);
    for (const auto& lead : leads) {
      for (const std::string name : {"front.jpg", "back.jpg", "liveness.mp4"}) {
        if (name == "liveness.mp4" && lead.file != name) continue;
        const auto file = stateDir_ / "uploads" / std::to_string(lead.id) / name;
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(sent[std::to_string(lead.id) + "/" + name].count(std::hash<std::string>{}(bytes.str())), 1u)
            << "round " << round << ": " << file << " is not a file that was sent (" << bytes.str().size() << " bytes)";
      }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stateDir_ / "uploads")) {
      EXPECT_NE(entry.path().extension(), ".part") << "a half-written copy survived the restart";
    }
  }
}

TEST_F(BackendExecutable, RefusesUnsafeOrUnknownOptions) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--fixed-otp", "123456"}, {"--bogus"}, {"--port"}, {"--cards", "4"}, {"--scenario", "x=explode"},
           {"--otp-issue-limit", "0"}, {"--otp-issue-window", "0"}, {"--listen-backlog", "0"}, {"--workers", "0"},
           {"--max-state-bytes", "0"}, {"--lead-ttl", "0"}}) {
    launch(options);
    EXPECT_EQ(finish(), 2) << options[0];
  }
  launch({"--help"});
  EXPECT_EQ(finish(), 0);
}

}  // namespace
}  // namespace ekyc::backend::test
