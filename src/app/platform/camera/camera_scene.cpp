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

namespace {

// Six bands across the height, split in two down the middle, on whole cells.
struct BlockGrid {
  int bandHeight;
  int halfWidth;
  explicit BlockGrid(QSize size)
      : bandHeight(std::max(kCell, size.height() / 6 / kCell * kCell)),
        halfWidth(std::max(kCell, size.width() / 2 / kCell * kCell)) {}
  static QRgb color(int band, int side) { return kBlockColors[static_cast<std::size_t>((band + 3 * side) % 6)]; }
};

}  // namespace

QRgb GeneratedScene::stillColorAt(int x, int y, QSize size) {
  const BlockGrid grid(size);
  return BlockGrid::color(std::min(5, y / grid.bandHeight), x < grid.halfWidth ? 0 : 1);
}

QImage GeneratedScene::frameAt(long long index, QSize size) const {
  QImage image(size, QImage::Format_RGB32);
  const BlockGrid grid(size);
  QPainter painter(&image);
  for (int band = 0; band < 6; ++band) {
    const int top = band * grid.bandHeight;
    const int height = band == 5 ? size.height() - top : grid.bandHeight;
    if (height <= 0) break;
    painter.fillRect(QRect(0, top, grid.halfWidth, height), QColor(BlockGrid::color(band, 0)));
    painter.fillRect(QRect(grid.halfWidth, top, size.width() - grid.halfWidth, height), QColor(BlockGrid::color(band, 1)));
  }
  if (_moving) {
    const int columns = std::max(1, size.width() / kCell - 4);
    const int x = static_cast<int>(index / kFramesPerStep % columns) * kCell;
    painter.fillRect(QRect(x, size.height() / 2 - 2 * kCell, 4 * kCell, 4 * kCell), Qt::white);
  }
  return image;
}

}  // namespace ekyc
