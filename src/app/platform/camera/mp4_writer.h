#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace ekyc {

// Writes frames to an MP4 file without sound: H.264 where the build's libavcodec has an
// encoder for it, MPEG-4 Part 2 otherwise. Frames are numbered at a constant rate, so the
// file lasts exactly frames ÷ rate. One thread at a time.
class Mp4Writer {
 public:
  // Best: H.264 when there is an encoder for it. Mpeg4Part2: the fallback, always.
  enum class Codec { Best, Mpeg4Part2 };

  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Null with `error` set when the file or the encoder cannot be opened. Width and height
  // must be even. `threads` 0 lets the encoder choose.
  static std::unique_ptr<Mp4Writer> open(const QString& path, int width, int height, int framesPerSecond,
                                         QString* error, int threads = 1, Codec codec = Codec::Best);

  // Any size and RGB format; scaled to the file's size when it differs. False on an
  // encoder or file error (the file is then unusable).
  bool write(const QImage& frame);
  // Flushes the encoder and writes the index. False on an error.
  bool finish();

  int framesWritten() const;
  // The encoder in use, e.g. "libx264" or "mpeg4".
  QString codecName() const;

 private:
  struct Impl;
  explicit Mp4Writer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace ekyc
