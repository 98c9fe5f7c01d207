#include "image_file.h"

#include "cli_args.h"

#include <QImage>
#include <QImageReader>

#include <cstring>
#include <filesystem>

namespace ekyc_cli {

ekyc_sdk::RgbaImage readImageFile(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) throw InputError("no such file: " + path);
  QImageReader reader(QString::fromStdString(path));
  QImage decoded = reader.read();
  if (decoded.isNull()) throw InputError("not an image: " + path + " (" + reader.errorString().toStdString() + ")");
  const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
  ekyc_sdk::RgbaImage image(rgba.width(), rgba.height());
  for (int y = 0; y < rgba.height(); ++y) {
    // RGBA8888 keeps the bytes R, G, B, A in memory, as the library's pixels do.
    std::memcpy(image.pixels().data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba.width()),
                rgba.constScanLine(y), static_cast<std::size_t>(rgba.width()) * 4);
  }
  return image;
}

void writePng(const ekyc_sdk::RgbaImage& image, const std::string& path) {
  const QImage view(reinterpret_cast<const uchar*>(image.pixels().data()), image.width(), image.height(),
                    image.width() * 4, QImage::Format_RGBA8888);
  if (!view.save(QString::fromStdString(path), "PNG")) throw InputError("cannot write " + path);
}

}  // namespace ekyc_cli
