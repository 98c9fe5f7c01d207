// Any byte string either loads as a model or is refused with a ModelError; neither path
// may read out of bounds. Small models that load are also run once.
#include "ekyc_sdk/runtime/interpreter.h"
#include "ekyc_sdk/runtime/model.h"
#include "ekyc_sdk/runtime/model_error.h"
#include "ekyc_sdk/utils/log.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kMaxElementsToRun = std::size_t{1} << 20;

std::size_t activationElements(const ekyc_sdk::Model& model) {
  std::size_t total = 0;
  for (const auto& tensor : model.graph().tensors) total += tensor.info.elementCount();
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    ekyc_sdk::setLogHandler([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  try {
    const auto model = ekyc_sdk::Model::fromBytes({data, size});
    if (activationElements(*model) > kMaxElementsToRun) return 0;
    ekyc_sdk::Interpreter interpreter(model);
    interpreter.invoke();
  } catch (const ekyc_sdk::ModelError&) {
  }
  return 0;
}
