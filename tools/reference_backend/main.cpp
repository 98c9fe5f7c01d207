// ekyc_reference_backend: the backend the eKYC module talks to on a developer's machine.
#include "backend_config.h"
#include "reference_backend.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <thread>

using ekyc::backend::ReferenceBackend;

int main(int argc, char** argv) {
  auto parsed = ekyc::backend::parseCommandLine(argc, argv);
  if (parsed.showHelp) {
    std::cout << ekyc::backend::commandLineHelp();
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "ekyc_reference_backend: " << parsed.error << "\n" << ekyc::backend::commandLineHelp();
    return 2;
  }

  // SIGINT and SIGTERM are taken by a waiting thread, which stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A backend started by a tool ends with it, even when the tool is killed: the kernel sends
  // SIGTERM when the parent goes. A parent gone before this line left us to init already.
  if (parsed.config.exitWithParent) {
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || parent == 1 || getppid() != parent) return 1;
  }

  try {
    ReferenceBackend backend(parsed.config);
    const int port = backend.bind();
    const auto& config = backend.config();
    std::cout << "REFERENCE_BACKEND_LOG path=" << config.logPath.string() << "\n"
              << "REFERENCE_BACKEND_DATABASE path=" << config.databasePath.string() << "\n"
              << "REFERENCE_BACKEND_LISTENING port=" << port << std::endl;
    std::thread stopper([&backend, stopSignals] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      backend.stop();
    });
    backend.serve();
    // serve() also returns when the server fails; wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  } catch (const std::exception& e) {
    std::cerr << "ekyc_reference_backend: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
