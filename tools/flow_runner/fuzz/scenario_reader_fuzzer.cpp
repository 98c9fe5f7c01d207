// libFuzzer over the flow runner's scenario reader, through its public read function that takes
// a file's text: text that is not a scenario must end in a message, never in a crash or an
// escaped exception.
#include "scenario.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QString error;
  (void)ekyc::flow::readScenarios(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  return 0;
}
