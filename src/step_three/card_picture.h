#pragma once

#include "ekyc_sdk/utils/rgba_image.h"

#include <QByteArray>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace ekyc {

// The library's RGBA crop as a Qt image (a deep copy; same pixels).
QImage toQImage(const ekyc_sdk::RgbaImage& image);
// JPEG bytes of the crop; empty when the encoder fails.
QByteArray encodeJpeg(const ekyc_sdk::RgbaImage& image, int quality = 100);

// Where the card pictures wait for their upload: a folder of the phone's temporary
// directory that only this process's user may read, made on first use and removed with
// everything in it when its owner (the step 3 state, which lives as long as the flow) goes.
class CardPictureFolder {
 public:
  CardPictureFolder();
  ~CardPictureFolder();
  CardPictureFolder(const CardPictureFolder&) = delete;
  CardPictureFolder& operator=(const CardPictureFolder&) = delete;

  // Writes `bytes` as `name` ("front.jpg", "back.jpg"), replacing an older file, flushed and
  // readable by the owner only. The file's path, or nothing when it could not be written.
  std::optional<QString> write(const QString& name, const QByteArray& bytes);
  // The folder's path; empty until the first write.
  QString path() const;

 private:
  std::unique_ptr<QTemporaryDir> _dir;
};

// Serves the card pictures to the views as "image://ekycCard/<key>": the JPEG the
// screens show, decoded. Screen thread writes, the view's loader reads.
class CardPictureProvider : public QQuickImageProvider {
 public:
  static constexpr const char* kId = "ekycCard";
  CardPictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // Keeps the JPEG under a fresh key; returns the address the views load it from.
  static QString publish(const QString& side, const QByteArray& jpeg);
  // Drops every kept picture (the flow has ended).
  static void forgetAll();
};

}  // namespace ekyc
