#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ekyc_sdk {

// Element types of the model format (values as published).
enum class TensorType : std::int8_t {
  float32 = 0,
  float16 = 1,
  int32 = 2,
  uint8 = 3,
  int64 = 4,
  string = 5,
  boolean = 6,
  int16 = 7,
  complex64 = 8,
  int8 = 9,
  float64 = 10,
};

std::string tensorTypeName(TensorType type);

using Shape = std::vector<int>;

std::size_t elementCount(const Shape& shape);
std::string shapeText(const Shape& shape);

// What a caller sees of a tensor: its name, shape and type.
struct TensorInfo {
  std::string name;
  Shape shape;
  TensorType type = TensorType::float32;

  std::size_t elementCount() const { return ekyc_sdk::elementCount(shape); }
  std::size_t byteSize() const;
};

}  // namespace ekyc_sdk
