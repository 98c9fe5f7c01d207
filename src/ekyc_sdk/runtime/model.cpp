/*
 * Loads a model from a file or from bytes into a graph held by an immutable shared object, and
 * lists the graph's inputs and outputs.
 */
#include "ekyc_sdk/runtime/model.h"

#include "ekyc_sdk/runtime/model_error.h"
#include "ekyc_sdk/runtime/model_reader.h"

#include <fstream>
#include <iterator>

namespace ekyc_sdk {

std::shared_ptr<const Model> Model::fromFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ModelError("cannot open model file " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw ModelError("cannot read model file " + path.string());
  return fromBytes(bytes);
}

std::shared_ptr<const Model> Model::fromBytes(std::span<const std::uint8_t> bytes) {
  // make_shared could not reach the private constructor, hence the plain new. The graph holds
  // copies of the constants, so the bytes may be freed afterwards, as fromFile does with its local
  // vector.
  return std::shared_ptr<const Model>(new Model(runtime::readGraph(bytes)));
}

namespace {

std::vector<TensorInfo> infosOf(const runtime::Graph& graph, const std::vector<int>& indices) {
  std::vector<TensorInfo> infos;
  for (int index : indices) infos.push_back(graph.tensors[static_cast<std::size_t>(index)].info);
  return infos;
}

}  // namespace

std::vector<TensorInfo> Model::inputs() const { return infosOf(_graph, _graph.inputs); }

std::vector<TensorInfo> Model::outputs() const { return infosOf(_graph, _graph.outputs); }

}  // namespace ekyc_sdk
