/*
 * Passes camera frames through two workers and reports their verdicts. A frame goes to the
 * detection worker, its reply is reported, and a lone face inside the guide frame continues to the
 * liveness worker. _isDetecting covers the first trip and _isRecog the second, so detection can go
 * on while a liveness check is pending.
 */
#include "ekyc_sdk/face_validation.h"

#include "ekyc_sdk/utils/face_judgement.h"
#include "ekyc_sdk/utils/platform.h"

namespace ekyc_sdk {

FaceValidation::FaceValidation(std::shared_ptr<SdkConfig> sdkConfig, OnFaceDetection onFaceDetection,
                               OnFaceLiveness onFaceLiveness, Executor executor, FaceValidationSetup setup)
    : onFaceDetection(std::move(onFaceDetection)),
      onFaceLiveness(std::move(onFaceLiveness)),
      throttler(300, std::move(setup.clock)),
      _sdkConfig(std::move(sdkConfig)),
      _detector(std::move(setup.detectorInterpreter), setup.detectorThreads),
      _faceLiveness(std::move(setup.livenessInterpreter)),
      _receivePort(executor, [this](IsolateReply reply) { _onReply(std::move(reply)); }),
      _isolateUtils(executor),
      _faceLivenessIsolate(executor) {
  // Started in the body, when the receive port and all other members already exist.
  _isolateUtils.start();
  _faceLivenessIsolate.start();
}

// Closes the workers' ports without waiting for them (see InferenceIsolate): a message
// in hand finishes on the worker, which holds its own share of the interpreter, and its
// reply finds _receivePort closed.
FaceValidation::~FaceValidation() {
  _receivePort.close();
  _isolateUtils.stop();
  _faceLivenessIsolate.stop();
}

void FaceValidation::changeCamera(const CameraDescription& cameraDescription) {
  // Writes to the shared config, so its other holders see the new camera too.
  _sdkConfig->cameraDescription = cameraDescription;
}

void FaceValidation::runDetect(const CameraFrame& frame) {
  throttler.run([&] {
    // The frame is dropped, not queued, while a detection is pending or the worker has no port
    // yet.
    if (_isDetecting || !_isolateUtils.sendPort) return;
    const std::shared_ptr<Interpreter> interpreter = _detector.interpreter();
    if (!interpreter) return;
    _isDetecting = true;
    _isolateUtils.sendPort->send(IsolateData{frame, interpreter->address(), _receivePort.sendPort(), *_sdkConfig});
  });
}

void FaceValidation::_onReply(IsolateReply reply) {
  if (auto* detection = std::get_if<DetectionReply>(&reply)) {
    _onDetection(std::move(*detection));
  } else {
    _onLiveness(std::get<LivenessReply>(reply));
  }
}

void FaceValidation::_onDetection(DetectionReply reply) {
  if (!reply.judged) {
    // Nothing to say about a frame that could not be judged; the next one may go.
    _isDetecting = false;
    return;
  }
  // Must run before the moves below, which empty the reply's lists and take its crop.
  _faceDetectValidation(reply.faces, reply.inside, *reply.crop);
  // The _forRecog members are the snapshot a pending liveness check is judged with. Until it ends,
  // newer detections are still reported above but must not replace them.
  if (!_isRecog) {
    _forRecogDetections = std::move(reply.faces);
    _forRecogFaceInCenterBox = std::move(reply.inside);
    _forRecogBoxImage = std::move(reply.crop);
    _isRecog = true;
    if (_forRecogFaceInCenterBox.size() == 1) {
      // While the liveness model loads nothing is judged; the screen keeps its message.
      if (!_sendForLiveness()) _isRecog = false;
    } else {
      // With no face or several inside, for example 0 or 2, there is nothing to send: the verdict
      // is made here without scores.
      _faceLivenessValidation(std::nullopt);
      _isRecog = false;
    }
  }
  // Cleared last, so a runDetect call made from inside a callback does not send another frame.
  _isDetecting = false;
}

bool FaceValidation::_sendForLiveness() {
  const std::shared_ptr<Interpreter> interpreter = _faceLiveness.interpreter();
  // False makes the caller clear _isRecog; otherwise no reply would come to clear it and liveness
  // checks would stop.
  if (!interpreter || !_faceLivenessIsolate.sendPort) return false;
  _faceLivenessIsolate.sendPort->send(FaceLivenessIsolateData{_forRecogBoxImage, interpreter->address(),
                                                              _receivePort.sendPort(), _forRecogFaceInCenterBox});
  return true;
}

void FaceValidation::_onLiveness(const LivenessReply& reply) {
  // Judged before the flag is cleared, while the snapshot still belongs to the crop that was
  // scored.
  _faceLivenessValidation(reply.scores);
  _isRecog = false;
}

void FaceValidation::_faceDetectValidation(const std::vector<Detection>& faces, const std::vector<Detection>& inside,
                                           const RgbaImage& crop) {
  const FaceDetectionVerdict verdict = judgeFaceDetection(faces, inside, _sdkConfig->cameraDescription, currentPlatform());
  if (onFaceDetection) {
    onFaceDetection(inside, crop, verdict.isValid, name(verdict.result), enMessage(verdict.result), verdict.percent);
  }
}

void FaceValidation::_faceLivenessValidation(const std::optional<std::vector<float>>& scores) {
  // The threshold is read now, so a change made while the worker was busy applies to this verdict.
  const FaceValidationClass result =
      judgeFaceLiveness(_forRecogDetections, _forRecogFaceInCenterBox, scores, currentSmallFaceThreshold);
  if (onFaceLiveness) onFaceLiveness(result == FaceValidationClass::VALID, name(result), vnMessage(result));
}

}  // namespace ekyc_sdk
