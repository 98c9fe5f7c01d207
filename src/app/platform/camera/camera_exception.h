#pragma once

#include <QString>

#include <stdexcept>

namespace ekyc {

// The camera facility's own error. Codes the controller itself raises:
//   "CameraNotInitialized"   stream or recording asked for before initialise succeeded
//   "CameraReleased"         the controller was released (also during its initialise)
//   "AlreadyInitialized"     initialise called twice
//   "NotRecording"           stop without a running recording
//   "AlreadyRecording"       start while a recording runs
// Implementations add theirs ("CameraAccessDenied", "CameraNotFound", "InitializeFailed",
// "StreamFailed", "RecordingFailed", ...).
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

}  // namespace ekyc
