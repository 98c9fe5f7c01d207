#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace ekyc {

// Writes frames to an MP4 file without sound: H.264 where the build's libavcodec has an
// encoder for it, MPEG-4 Part 2 otherwise. A frame given its capture time is shown at that
// time after the first one (or after the recording's start, once it is set), as a phone's
// recorder does, so frames a slow camera dropped leave the file as long as the recording;
// a frame without one follows the last at the nominal rate. One thread at a time.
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
  // `captureTime` on any steady clock; a time not after the last frame's moves it one tick on.
  bool write(const QImage& frame, std::chrono::steady_clock::time_point captureTime);
  // The recording's start on the capture times' clock, before the first frame: the file
  // begins there, the first frame showing from it however late it came.
  void startClockAt(std::chrono::steady_clock::time_point start);
  // Flushes the encoder and writes the index. False on an error.
  bool finish();
  // The same, the file ending at `end` (the recording's stop): the last frame is shown
  // again so that it lasts until then.
  bool finish(std::chrono::steady_clock::time_point end);

  int framesWritten() const;
  // The encoder in use, e.g. "libx264" or "mpeg4".
  QString codecName() const;

 private:
  struct Impl;
  explicit Mp4Writer(std::unique_ptr<Impl> impl);
  bool writeAt(const QImage& frame, std::int64_t pts);
  bool encodeAt(std::int64_t pts);
  std::unique_ptr<Impl> _impl;
};

}  // namespace ekyc
