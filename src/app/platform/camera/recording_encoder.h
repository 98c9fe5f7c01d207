#pragma once

#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace ekyc {

class Mp4Writer;

// A recording encoded on a thread of its own, as a phone's video encoder runs beside its
// camera: the camera hands over each picture with the moment it was captured and never
// waits. While the encoder is busy a newer picture replaces the one waiting, and every
// frame keeps its time, so a slow machine gives fewer frames, never a shorter file. The
// file spans the recording: it starts at the start given to open() and ends at the end
// given to finish().
class RecordingEncoder {
 public:
  using Clock = std::chrono::steady_clock;

  // Null with `error` set when the file or the encoder cannot be opened.
  static std::unique_ptr<RecordingEncoder> open(const QString& path, QSize size, int framesPerSecond,
                                                Clock::time_point start, QString* error);
  // Unfinished, the recording is abandoned: the thread ends after the picture in hand.
  ~RecordingEncoder();
  RecordingEncoder(const RecordingEncoder&) = delete;
  RecordingEncoder& operator=(const RecordingEncoder&) = delete;

  // Any thread; returns at once.
  void push(QImage picture, Clock::time_point captured);
  // Writes what waits, makes the last picture last until `end` and closes the file; true
  // when every frame and the file were written. Call once; keep the encoder until it resolves.
  QFuture<bool> finish(Clock::time_point end);

  int framesWritten() const { return _written.load(); }
  // Pictures replaced while the encoder was busy.
  int framesSkipped() const { return _skipped.load(); }
  QString codecName() const { return _codec; }

 private:
  explicit RecordingEncoder(std::unique_ptr<Mp4Writer> writer);
  void run();

  std::unique_ptr<Mp4Writer> _writer;  // the thread's only
  QString _codec;
  std::mutex _mutex;
  std::condition_variable _wake;
  struct Picture {
    QImage image;
    Clock::time_point captured;
  };
  std::optional<Picture> _waiting;
  std::optional<Clock::time_point> _end;
  bool _abandoned = false;
  QPromise<bool> _finished;
  std::atomic<int> _written{0};
  std::atomic<int> _skipped{0};
  std::thread _thread;
};

}  // namespace ekyc
