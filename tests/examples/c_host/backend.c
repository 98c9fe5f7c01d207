#include "backend.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

int backend_start(backend* server, const char* executable, const char* otp) {
  memset(server, 0, sizeof *server);
  snprintf(server->state_dir, sizeof server->state_dir, "%s/ekyc_c_host_XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  if (!mkdtemp(server->state_dir)) return -1;
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(executable, executable, "--port", "0", "--dev", "--fixed-otp", otp, "--otp-issue-limit", "1000",
          "--state-dir", server->state_dir, (char*)NULL);
    _exit(127);
  }
  close(out[1]);
  server->pid = pid;
  FILE* lines = fdopen(out[0], "r");
  server->output = lines;
  char line[512];
  /* It prints "REFERENCE_BACKEND_LISTENING port=N" once it accepts connections. */
  while (lines && fgets(line, sizeof line, lines)) {
    const char* prefix = "REFERENCE_BACKEND_LISTENING ";
    if (strncmp(line, prefix, strlen(prefix)) == 0) {
      const char* equals = strchr(line, '=');
      if (equals) server->port = atoi(equals + 1);
      break;
    }
  }
  if (server->port <= 0) {
    backend_stop(server);
    return -1;
  }
  return 0;
}

void backend_stop(backend* server) {
  if (server->pid > 0) {
    kill(server->pid, SIGTERM);
    waitpid(server->pid, NULL, 0);
    server->pid = 0;
  }
  if (server->output) {
    fclose(server->output);
    server->output = NULL;
  }
}
