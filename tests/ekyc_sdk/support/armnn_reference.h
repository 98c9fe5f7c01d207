#pragma once

// Arm NN's TfLite parser with its reference backend: an independent reading and execution
// of the same .tflite bytes, for agreement checks and as a speed baseline.

#include <cstdint>
#include <memory>
#include <vector>

namespace ekyc_sdk::testing {

class ArmnnReference {
 public:
  // Throws std::runtime_error when Arm NN cannot parse or load the model.
  explicit ArmnnReference(const std::vector<std::uint8_t>& model);
  ~ArmnnReference();

  // Input 0 in, every output in the model's order out.
  std::vector<std::vector<float>> run(const std::vector<float>& input);

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace ekyc_sdk::testing
