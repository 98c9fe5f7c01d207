/*
 * Turns the SDK's RGBA crops into Qt images and JPEG bytes, writes such bytes to a private
 * temporary folder, and serves the newest JPEG of each side to the views. Folder and in-memory
 * store are independent: writing a file publishes nothing, and publishing writes no file. The
 * store is one process-wide object behind a mutex, since publishing and loading may happen on
 * different threads.
 */
#include "card_picture.h"

#include "../app/log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageWriter>
#include <QMutex>
#include <QTemporaryDir>

namespace ekyc {

QImage toQImage(const ekyc_sdk::RgbaImage& image) {
  if (image.empty()) return {};
  // Pixels are R, G, B, A bytes in memory: Qt's RGBA8888.
  const QImage view(reinterpret_cast<const uchar*>(image.pixels().data()), image.width(), image.height(),
                    image.width() * 4, QImage::Format_RGBA8888);
  // The view only borrows the pixels of `image`; the copy lets the result outlive it.
  return view.copy();
}

QByteArray encodeJpeg(const ekyc_sdk::RgbaImage& image, int quality) {
  // RGB888 drops the alpha channel, which JPEG cannot store. An empty crop stays a null image
  // through the conversion and ends as empty bytes.
  const QImage picture = toQImage(image).convertToFormat(QImage::Format_RGB888);
  if (picture.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  if (!writer.write(picture)) {
    appLog(QStringLiteral("CARD: JPEG encoding failed: ") + writer.errorString());
    return {};
  }
  return bytes;
}

CardPictureFolder::CardPictureFolder() = default;
CardPictureFolder::~CardPictureFolder() = default;

QString CardPictureFolder::path() const { return _dir ? _dir->path() : QString(); }

std::optional<QString> CardPictureFolder::write(const QString& name, const QByteArray& bytes) {
  if (!_dir) {
    // mkdtemp makes the folder owner-only (0700).
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ekyc-cards-XXXXXX"));
    if (!dir->isValid()) {
      appLog(QStringLiteral("CARD: cannot make the picture folder: ") + dir->errorString());
      return std::nullopt;
    }
    QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Kept only once the folder is valid, so after a failure the next write tries again.
    _dir = std::move(dir);
  }
  const QString filePath = _dir->filePath(name);
  QFile file(filePath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    appLog(QStringLiteral("CARD: cannot write ") + name + QStringLiteral(": ") + file.errorString());
    return std::nullopt;
  }
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // QFile buffers, so an error such as a full disk may show only at the flush; a short write
  // counts as a failure too.
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    appLog(QStringLiteral("CARD: cannot write ") + name + QStringLiteral(": ") + file.errorString());
    return std::nullopt;
  }
  return filePath;
}

namespace {

struct PictureStore {
  QMutex mutex;
  QHash<QString, QByteArray> jpegBySide;  // the newest picture of each side
  int serial = 0;
};

PictureStore& store() {
  static PictureStore instance;
  return instance;
}

}  // namespace

QString CardPictureProvider::publish(const QString& side, const QByteArray& jpeg) {
  auto& s = store();
  QMutexLocker lock(&s.mutex);
  s.jpegBySide.insert(side, jpeg);
  return QStringLiteral("image://%1/%2/%3").arg(QString::fromLatin1(kId), side).arg(++s.serial);
}

void CardPictureProvider::forgetAll() {
  auto& s = store();
  QMutexLocker lock(&s.mutex);
  // The serial runs on, so addresses given out later never repeat an earlier one.
  s.jpegBySide.clear();
}

QImage CardPictureProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  QByteArray jpeg;
  {
    // The lock covers only the lookup; decoding happens after it, so a slow decode does not hold
    // up publish().
    auto& s = store();
    QMutexLocker lock(&s.mutex);
    // For "front/2" the key is "front"; the serial is ignored, so an older address also yields the
    // newest picture. An unknown side gives empty bytes and then a null image.
    jpeg = s.jpegBySide.value(id.section(QLatin1Char('/'), 0, 0));
  }
  QImage image = QImage::fromData(jpeg, "JPEG");
  // Reports the size before any scaling, as Qt expects of a provider.
  if (size) *size = image.size();
  if (requestedSize.isValid() && !image.isNull()) image = image.scaled(requestedSize);
  return image;
}

}  // namespace ekyc
