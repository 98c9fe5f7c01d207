#pragma once

namespace httplib {
struct Request;
}

namespace ekyc::backend {

// Shuts the socket the request came in on, so the client sees the connection end without a
// reply. False when the socket could not be found.
bool dropConnection(const httplib::Request& request);

}  // namespace ekyc::backend
