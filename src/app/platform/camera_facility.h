#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ekyc {

enum class CameraLensDirection { Front, Back, External };

struct CameraDescription {
  QString name;
  CameraLensDirection lensDirection = CameraLensDirection::Back;
  int sensorOrientation = 0;  // degrees the sensor image must turn clockwise to stand upright

  bool operator==(const CameraDescription&) const = default;
};

enum class ResolutionPreset { Low, Medium, High, VeryHigh, UltraHigh, Max };

// The camera facility's own error (no permission, no camera service, ...).
class CameraException : public std::runtime_error {
 public:
  CameraException(QString code, QString description)
      : std::runtime_error((code + QStringLiteral(": ") + description).toStdString()),
        _code(std::move(code)), _description(std::move(description)) {}
  const QString& code() const { return _code; }
  const QString& description() const { return _description; }

 private:
  QString _code;
  QString _description;
};

// One open camera. Created uninitialised; the screen that created it initialises and
// releases it before it pushes the next screen.
class CameraController {
 public:
  virtual ~CameraController() = default;
  virtual const CameraDescription& description() const = 0;
  virtual ResolutionPreset resolutionPreset() const = 0;
  virtual bool audioEnabled() const = 0;
};

// The phone's cameras. Desktop and test builds provide their own.
class CameraFacility {
 public:
  virtual ~CameraFacility() = default;
  // May throw CameraException.
  virtual std::vector<CameraDescription> availableCameras() = 0;
  virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                             ResolutionPreset preset,
                                                             bool enableAudio) = 0;
};

}  // namespace ekyc
