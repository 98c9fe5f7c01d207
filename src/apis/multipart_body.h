#pragma once

#include <QByteArray>
#include <QString>

namespace ekyc {

// A multipart/form-data body holding one file part.
struct MultipartBody {
  QByteArray boundary;
  QByteArray bytes;

  QByteArray contentType() const { return "multipart/form-data; boundary=" + boundary; }
};

// The boundary is random and checked not to occur in the content.
MultipartBody buildFilePart(const QByteArray& fieldName, const QString& fileName, const QByteArray& contentType,
                            const QByteArray& content);

}  // namespace ekyc
