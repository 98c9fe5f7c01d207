#pragma once

#include "ekyc_sdk/runtime/graph.h"
#include "ekyc_sdk/runtime/tensor_info.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace ekyc_sdk {

// A .tflite model, read and checked once, shareable between interpreters. Loading refuses
// (ModelError) anything it cannot run exactly: a damaged file, a tensor whose data do not
// match its shape, an operator, a tensor type or a dynamic shape it does not support.
class Model {
 public:
  static std::shared_ptr<const Model> fromFile(const std::filesystem::path& path);
  static std::shared_ptr<const Model> fromBytes(std::span<const std::uint8_t> bytes);

  std::vector<TensorInfo> inputs() const;
  std::vector<TensorInfo> outputs() const;
  const runtime::Graph& graph() const { return _graph; }

 private:
  explicit Model(runtime::Graph graph) : _graph(std::move(graph)) {}

  runtime::Graph _graph;
};

}  // namespace ekyc_sdk
