#pragma once

#include <cstddef>
#include <string_view>

namespace ekyc::backend {

// The most characters a request's text member may hold, by its name: what a bank's own
// records take (a street line 200, a name 100, a code 20); any member not listed gets 200.
std::size_t fieldLimit(std::string_view key);

}  // namespace ekyc::backend
