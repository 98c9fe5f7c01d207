#pragma once

#include <stdexcept>

namespace ekyc_sdk {

// A model file the runtime refuses, or an interpreter it cannot build; the message says why.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ekyc_sdk
