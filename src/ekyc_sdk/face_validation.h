#pragma once

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/utils/camera_frame.h"
#include "ekyc_sdk/utils/face_validation_class.h"
#include "ekyc_sdk/utils/isolate_utils.h"
#include "ekyc_sdk/utils/sdk_config.h"
#include "ekyc_sdk/utils/throttler.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ekyc_sdk {

// Interpreters made elsewhere (then no model loads) and the throttle's clock.
struct FaceValidationSetup {
  std::shared_ptr<Interpreter> detectorInterpreter;
  std::shared_ptr<Interpreter> livenessInterpreter;
  Throttler::Clock clock = std::chrono::steady_clock::now;
  // Threads of the detector's interpreter when it is loaded here.
  int detectorThreads = Detector::kDefaultThreads;
};

// Watches the liveness screen's camera frames: at most one frame per 300 ms, and only when
// the detection worker is idle, goes to that worker; a single face inside the guide frame
// goes on to the liveness worker. Results reach the two callbacks.
//
// Threads: construct, call runDetect and changeCamera, and destroy on the screen thread;
// the executor runs every reply there too, so both callbacks are called on it and nothing
// needs a lock. The destructor does not wait for the workers: a worker busy with a frame
// finishes it and may still call the executor after the destructor has returned (the
// task then does nothing), so the executor must stay callable, and may block until the
// screen thread runs the task.
class FaceValidation {
 public:
  // faces: those inside the guide frame; image: the guide-frame crop they refer to;
  // name and message: the result's name and English text; percent: head turn, -100 to 100.
  using OnFaceDetection = std::function<void(const std::vector<Detection>& faces, const RgbaImage& image,
                                             bool isValid, std::string_view name, std::string_view message,
                                             double percent)>;
  // message: the result's Vietnamese text.
  using OnFaceLiveness = std::function<void(bool isValid, std::string_view name, std::string_view message)>;

  // Starts loading both models and starting both workers without waiting for either.
  FaceValidation(std::shared_ptr<SdkConfig> sdkConfig, OnFaceDetection onFaceDetection,
                 OnFaceLiveness onFaceLiveness, Executor executor, FaceValidationSetup setup = {});
  ~FaceValidation();
  FaceValidation(const FaceValidation&) = delete;
  FaceValidation& operator=(const FaceValidation&) = delete;

  // Offers one frame and returns at once; dropped unless throttle, worker and model allow.
  void runDetect(const CameraFrame& frame);
  void changeCamera(const CameraDescription& cameraDescription);

  bool isDetecting() const { return _isDetecting; }
  bool isRecog() const { return _isRecog; }
  // Both workers have answered their handshake.
  bool workersReady() const { return _isolateUtils.sendPort && _faceLivenessIsolate.sendPort; }

  OnFaceDetection onFaceDetection;
  OnFaceLiveness onFaceLiveness;
  double currentSmallFaceThreshold = 0.25;
  Throttler throttler;

 private:
  void _onReply(IsolateReply reply);
  void _onDetection(DetectionReply reply);
  void _onLiveness(const LivenessReply& reply);
  void _faceDetectValidation(const std::vector<Detection>& faces, const std::vector<Detection>& inside,
                             const RgbaImage& crop);
  void _faceLivenessValidation(const std::optional<std::vector<float>>& scores);
  // Sends the stored crop to the liveness worker; false when it cannot take it yet.
  bool _sendForLiveness();

  std::shared_ptr<SdkConfig> _sdkConfig;
  Detector _detector;
  FaceLiveness _faceLiveness;
  ReceivePort<IsolateReply> _receivePort;
  bool _isDetecting = false;
  bool _isRecog = false;
  std::vector<Detection> _forRecogDetections;
  std::vector<Detection> _forRecogFaceInCenterBox;
  SharedImage _forRecogBoxImage;
  DetectIsolate _isolateUtils;
  FaceLivenessIsolate _faceLivenessIsolate;
};

}  // namespace ekyc_sdk
