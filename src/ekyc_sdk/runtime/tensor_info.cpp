#include "ekyc_sdk/runtime/tensor_info.h"

#include <array>

namespace ekyc_sdk {

std::string tensorTypeName(TensorType type) {
  static constexpr std::array<const char*, 11> names = {
      "FLOAT32", "FLOAT16", "INT32", "UINT8", "INT64", "STRING",
      "BOOL",    "INT16",   "COMPLEX64", "INT8", "FLOAT64"};
  const auto index = static_cast<std::size_t>(type);
  if (index < names.size()) return names[index];
  return "type " + std::to_string(static_cast<int>(type));
}

std::size_t elementCount(const Shape& shape) {
  std::size_t count = 1;
  for (int dim : shape) count *= static_cast<std::size_t>(dim);
  return count;
}

std::string shapeText(const Shape& shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + "]";
}

std::size_t TensorInfo::byteSize() const {
  switch (type) {
    case TensorType::float16:
    case TensorType::int16: return elementCount() * 2;
    case TensorType::uint8:
    case TensorType::int8:
    case TensorType::boolean: return elementCount();
    case TensorType::int64:
    case TensorType::float64:
    case TensorType::complex64: return elementCount() * 8;
    default: return elementCount() * 4;
  }
}

}  // namespace ekyc_sdk
