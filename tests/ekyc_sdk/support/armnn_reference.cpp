/*
 * Construction does the one-off work: the bytes are parsed, optimised for CpuRef and loaded into a
 * runtime, and the network id and tensor bindings are kept in State. Each run() then wraps the
 * caller's input and freshly allocated output vectors as Arm NN tensors and executes the loaded
 * network. A failed optimise, load or run surfaces as an exception.
 */
#include "armnn_reference.h"

#include <armnn/ArmNN.hpp>
#include <armnnTfLiteParser/ITfLiteParser.hpp>

#include <stdexcept>
#include <string>

namespace ekyc_sdk::testing {

#ifndef EKYC_ARMNN_BACKENDS_DIR
#define EKYC_ARMNN_BACKENDS_DIR ""
#endif

struct ArmnnReference::State {
  armnn::IRuntimePtr runtime{nullptr, &armnn::IRuntime::Destroy};
  armnn::NetworkId network = 0;
  armnn::BindingPointInfo input;
  std::vector<armnn::BindingPointInfo> outputs;
};

ArmnnReference::ArmnnReference(const std::vector<std::uint8_t>& model) : _state(std::make_unique<State>()) {
  auto parser = armnnTfLiteParser::ITfLiteParser::Create();
  armnn::INetworkPtr network = parser->CreateNetworkFromBinary(model);
  armnn::IRuntime::CreationOptions options;
  options.m_DynamicBackendsPath = EKYC_ARMNN_BACKENDS_DIR;
  _state->runtime = armnn::IRuntime::Create(options);
  // The runtime has to exist by now, since the optimiser takes the device spec from it.
  armnn::IOptimizedNetworkPtr optimised =
      armnn::Optimize(*network, {armnn::Compute::CpuRef}, _state->runtime->GetDeviceSpec());
  if (!optimised) throw std::runtime_error("Arm NN could not optimise the model for CpuRef");
  std::string message;
  if (_state->runtime->LoadNetwork(_state->network, std::move(optimised), message, armnn::INetworkProperties()) !=
      armnn::Status::Success) {
    throw std::runtime_error("Arm NN could not load the model: " + message);
  }
  _state->input = parser->GetNetworkInputBindingInfo(0, parser->GetSubgraphInputTensorNames(0).at(0));
  for (const std::string& name : parser->GetSubgraphOutputTensorNames(0)) {
    _state->outputs.push_back(parser->GetNetworkOutputBindingInfo(0, name));
  }
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
ArmnnReference::~ArmnnReference() = default;

std::vector<std::vector<float>> ArmnnReference::run(const std::vector<float>& input) {
  // ConstTensor below gets only a pointer, so a short vector would be read past its end; a {1, 2,
  // 2, 3} input needs exactly 12 floats.
  if (input.size() != _state->input.second.GetNumElements()) throw std::invalid_argument("Arm NN input size mismatch");
  std::vector<std::vector<float>> results;
  armnn::OutputTensors outputTensors;
  for (const auto& binding : _state->outputs) results.emplace_back(binding.second.GetNumElements());
  // These tensors hold raw pointers into results, so each vector has its full size before this
  // loop and none is resized afterwards.
  for (std::size_t i = 0; i < _state->outputs.size(); ++i) {
    outputTensors.emplace_back(_state->outputs[i].first, armnn::Tensor(_state->outputs[i].second, results[i].data()));
  }
  const armnn::InputTensors inputTensors{
      {_state->input.first, armnn::ConstTensor(_state->input.second, input.data())}};
  if (_state->runtime->EnqueueWorkload(_state->network, inputTensors, outputTensors) != armnn::Status::Success) {
    throw std::runtime_error("Arm NN failed to run the model");
  }
  return results;
}

}  // namespace ekyc_sdk::testing
