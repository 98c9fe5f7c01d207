#pragma once

#include <QString>

#include <stdexcept>

namespace ekyc {

// Why a backend call ended without a reply record. Business outcomes ("FAIL" replies)
// are not errors: they come back as records.
class ApiError : public std::runtime_error {
 public:
  enum class Kind {
    Transport,   // no HTTP reply: refused, dropped, TLS, no network
    HttpStatus,  // a status code other than 200 where the caller needs 200
    Decode,      // the body is not a JSON object, or a member has the wrong kind
    LocalFile,   // the file to upload cannot be read
  };

  ApiError(Kind kind, const QString& message, int statusCode = 0)
      : std::runtime_error(message.toStdString()), _kind(kind), _statusCode(statusCode) {}

  Kind kind() const { return _kind; }
  // The HTTP status code when a reply arrived, otherwise 0.
  int statusCode() const { return _statusCode; }
  QString message() const { return QString::fromUtf8(what()); }

 private:
  Kind _kind;
  int _statusCode;
};

// Whether the request layer has told the applicant about this failure already: it shows the
// message of a reply whose status code is not 200, and leaves a failure in transit, a timeout or
// an unreadable reply to the caller.
inline bool requestLayerToldApplicant(const std::exception& error) {
  const auto* apiError = dynamic_cast<const ApiError*>(&error);
  return apiError && apiError->kind() == ApiError::Kind::HttpStatus;
}

}  // namespace ekyc
