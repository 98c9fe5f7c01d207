#pragma once

#include <functional>

namespace ekyc::backend {

// The library does not hand its sockets out: they are found among the process's own.

struct SocketEnds {
  int localPort = -1;
  int peerPort = -1;  // -1 when not connected (a listening socket)
};

SocketEnds endsOf(int fd);
// The first open socket for which `pick` holds, or -1.
int findOpenSocket(const std::function<bool(int fd, const SocketEnds& ends)>& pick);

}  // namespace ekyc::backend
