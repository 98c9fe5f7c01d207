#include "multipart_body.h"

#include <QRandomGenerator>

namespace ekyc {
namespace {

QByteArray randomBoundary() {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray boundary = "ekyc-boundary-";
  for (int i = 0; i < 32; ++i) {
    boundary += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
  }
  return boundary;
}

}  // namespace

MultipartBody buildFilePart(const QByteArray& fieldName, const QString& fileName, const QByteArray& contentType,
                            const QByteArray& content) {
  MultipartBody body;
  do {
    body.boundary = randomBoundary();
  } while (content.contains(body.boundary));

  body.bytes.reserve(content.size() + 256);
  body.bytes += "--" + body.boundary + "\r\n";
  body.bytes +=
      "Content-Disposition: form-data; name=\"" + fieldName + "\"; filename=\"" + fileName.toUtf8() + "\"\r\n";
  body.bytes += "Content-Type: " + contentType + "\r\n\r\n";
  body.bytes += content;
  body.bytes += "\r\n--" + body.boundary + "--\r\n";
  return body;
}

}  // namespace ekyc
