#ifndef C_HOST_BACKEND_H
#define C_HOST_BACKEND_H

#include <stdio.h>
#include <sys/types.h>

/* The reference backend as a child process on a free loopback port, in development mode
 * with a fixed OTP. */
typedef struct backend {
  pid_t pid;
  int port;
  FILE* output; /* its standard output, kept open while it runs */
  char state_dir[256];
} backend;

/* 0 when it runs and has reported its port. */
int backend_start(backend* server, const char* executable, const char* otp);
void backend_stop(backend* server);

#endif
