// Preloaded into every program the tests run under qemu-aarch64 (see QemuClassicFork.cmake).
// qemu 7.2's user mode passes waitid(P_PIDFD, ...) through to this machine's kernel, which
// knows it, but refuses clone(CLONE_PIDFD) with EINVAL. Qt takes the first as the sign that
// the second works, and then every QProcess start fails ("fork failure: Invalid argument").
// Here P_PIDFD is refused as an older kernel refuses it, so Qt starts processes the classic
// way (fork and a SIGCHLD handler), which qemu runs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>

// Not passed on: a program this one starts may be built for this machine (the reference
// backend), whose loader cannot take an arm64 library.
__attribute__((constructor)) static void forget_preload(void) { unsetenv("LD_PRELOAD"); }

long syscall(long number, ...) {
  va_list args;
  va_start(args, number);
  long arg[6];
  for (int i = 0; i < 6; ++i) arg[i] = va_arg(args, long);
  va_end(args);
  if (number == SYS_waitid && arg[0] == P_PIDFD) {
    errno = EINVAL;
    return -1;
  }
  static long (*next)(long, ...);
  if (!next) next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
  return next(number, arg[0], arg[1], arg[2], arg[3], arg[4], arg[5]);
}
