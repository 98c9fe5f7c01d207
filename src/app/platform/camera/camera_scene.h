#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ekyc {

// What a simulated camera films: an upright picture per frame, at the size asked for.
class CameraScene {
 public:
  virtual ~CameraScene() = default;
  // The picture of frame `index` (0, 1, ...), upright, exactly `size`, Format_RGB32.
  virtual QImage frameAt(long long index, QSize size) const = 0;
  // Frames with the same key are the same picture (-1: every frame differs), so the
  // camera can build each picture's frame data once.
  virtual long long keyAt(long long index) const = 0;
};

// Image files (JPEG, PNG, ...) shown in turn, each for `framesPerImage` frames, scaled to
// cover the frame and centred.
class ImageFileScene : public CameraScene {
 public:
  // Null with `error` set when a file cannot be read or the list is empty.
  static std::shared_ptr<ImageFileScene> load(const QStringList& paths, int framesPerImage, QString* error);
  explicit ImageFileScene(std::vector<QImage> images, int framesPerImage = 30);

  QImage frameAt(long long index, QSize size) const override;
  long long keyAt(long long index) const override;

 private:
  std::vector<QImage> _images;
  int _framesPerImage;
};

// Colour blocks, each a whole number of 16-pixel cells (so every 2×2 chroma block is one
// colour); `moving` adds a white square that steps one cell every fourth frame (so a camera
// builds a new picture's data for one frame in four).
class GeneratedScene : public CameraScene {
 public:
  explicit GeneratedScene(bool moving = true) : _moving(moving) {}

  QImage frameAt(long long index, QSize size) const override;
  long long keyAt(long long index) const override { return _moving ? index / kFramesPerStep : 0; }

  // The colour of the still picture at an upright pixel (what a frame must show there).
  static QRgb stillColorAt(int x, int y, QSize size);

 private:
  static constexpr int kFramesPerStep = 4;
  bool _moving;
};

}  // namespace ekyc
