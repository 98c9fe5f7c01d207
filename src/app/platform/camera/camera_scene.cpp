#include "camera_scene.h"

#include <QImageReader>
#include <QPainter>

#include <array>

namespace ekyc {
namespace {

constexpr int kCell = 16;
// Saturated enough to tell apart, inside the colours YUV 4:2:0 can carry without clamping.
constexpr std::array<QRgb, 6> kBlockColors = {qRgb(200, 60, 50), qRgb(60, 170, 80), qRgb(50, 80, 190),
                                              qRgb(220, 200, 70), qRgb(40, 40, 40), qRgb(210, 210, 210)};

QImage coverScaled(const QImage& image, QSize size) {
  const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const int x = (scaled.width() - size.width()) / 2;
  const int y = (scaled.height() - size.height()) / 2;
  return scaled.copy(x, y, size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::shared_ptr<ImageFileScene> ImageFileScene::load(const QStringList& paths, int framesPerImage, QString* error) {
  std::vector<QImage> images;
  for (const QString& path : paths) {
    QImageReader reader(path);
    reader.setAutoTransform(true);  // a phone photo's own orientation
    QImage image = reader.read();
    if (image.isNull()) {
      if (error) *error = QStringLiteral("camera scene %1: %2").arg(path, reader.errorString());
      return nullptr;
    }
    images.push_back(std::move(image));
  }
  if (images.empty()) {
    if (error) *error = QStringLiteral("camera scene: no image files given");
    return nullptr;
  }
  return std::make_shared<ImageFileScene>(std::move(images), framesPerImage);
}

ImageFileScene::ImageFileScene(std::vector<QImage> images, int framesPerImage)
    : _images(std::move(images)), _framesPerImage(std::max(1, framesPerImage)) {}

long long ImageFileScene::keyAt(long long index) const {
  return (index / _framesPerImage) % static_cast<long long>(_images.size());
}

QImage ImageFileScene::frameAt(long long index, QSize size) const {
  return coverScaled(_images[static_cast<std::size_t>(keyAt(index))], size);
}

QRgb GeneratedScene::stillColorAt(int x, int y, QSize size) {
  // Six bands across the height, split in two down the middle, on whole cells.
  const int bandHeight = std::max(kCell, size.height() / 6 / kCell * kCell);
  const int halfWidth = std::max(kCell, size.width() / 2 / kCell * kCell);
  const int band = std::min(5, y / bandHeight);
  const int side = x < halfWidth ? 0 : 1;
  return kBlockColors[static_cast<std::size_t>((band + 3 * side) % 6)];
}

QImage GeneratedScene::frameAt(long long index, QSize size) const {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) row[x] = stillColorAt(x, y, size);
  }
  if (_moving) {
    const int columns = std::max(1, size.width() / kCell - 4);
    const int x = static_cast<int>(index % columns) * kCell;
    QPainter painter(&image);
    painter.fillRect(QRect(x, size.height() / 2 - 2 * kCell, 4 * kCell, 4 * kCell), Qt::white);
  }
  return image;
}

}  // namespace ekyc
