#include "connection_drop.h"

#include "open_sockets.h"

#include <httplib.h>

#include <sys/socket.h>

namespace ekyc::backend {

bool dropConnection(const httplib::Request& request) {
  // Found by its two ports.
  const int fd = findOpenSocket([&](int, const SocketEnds& ends) {
    return ends.localPort == request.local_port && ends.peerPort == request.remote_port;
  });
  if (fd < 0) return false;
  shutdown(fd, SHUT_RDWR);
  return true;
}

}  // namespace ekyc::backend
