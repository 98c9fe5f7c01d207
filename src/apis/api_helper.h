#pragma once

#include "api_reply.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ekyc {

// The single gateway to the backend: base address per environment, header sets (with the
// bearer token once one is stored), GET, POST and multipart uploads, their log lines and
// toasts. Stateless: every operation reads AppConfig and AppData when it runs.
//
// Every operation fails with ApiError: Transport when no reply arrives; Decode when a GET or
// POST reply is not a JSON object envelope; LocalFile when an upload's file cannot be read.
// A reply that arrives (and, for GET and POST, decodes) is returned whatever its status.
class ApiHelper {
 public:
  static constexpr const char* kGenericError = "Đã có lỗi xảy ra vui lòng thử lại sau";
  static constexpr const char* kLivenessPath = "user-api/lead-auth/private/api/pid/liveness";
  // Read when no override is set; lets the desktop run point at a loopback backend.
  static constexpr const char* kBaseUrlVariable = "EKYC_API_BASE_URL";

  // Base address, ending with "/": the override, else $EKYC_API_BASE_URL, else the build's
  // address for the configured environment.
  static QString getUrl();
  static ApiHeaders getHeader();
  static ApiHeaders getHeaderFileUPload();
  // The stored bearer token, empty when none.
  static QString getJWT();
  // "MOBILE_XRM/ios" on iOS, "MOBILE_XRM/android" on any other system.
  static QString clientId();

  // Paths are appended to the base address as they are (a leading "/" gives "//").
  static QCoro::Task<ApiReply> get(QString path);
  // As get, without logging the reply body (large static lists).
  static QCoro::Task<ApiReply> getNoLog(QString path);
  // `body` is JSON text; none sends a POST without a body.
  static QCoro::Task<ApiReply> post(QString path, std::optional<QString> body = std::nullopt);
  // Multipart POST of one JPEG file as field "file", file name `name` + ".jpeg".
  static QCoro::Task<ApiReply> upload(QString path, QString file, QString name);
  // Multipart POST of one MP4 file to kLivenessPath as "liveness.mp4".
  static QCoro::Task<ApiReply> uploadVideo(QString file);

  // Replaces the base address of every environment; none restores them.
  static void setBaseUrlOverride(std::optional<QString> baseUrl);
};

}  // namespace ekyc
