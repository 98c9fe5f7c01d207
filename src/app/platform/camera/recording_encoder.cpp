#include "recording_encoder.h"

#include "mp4_writer.h"

namespace ekyc {

std::unique_ptr<RecordingEncoder> RecordingEncoder::open(const QString& path, QSize size, int framesPerSecond,
                                                         Clock::time_point start, QString* error) {
  auto writer = Mp4Writer::open(path, size.width(), size.height(), framesPerSecond, error);
  if (!writer) return nullptr;
  writer->startClockAt(start);
  std::unique_ptr<RecordingEncoder> encoder(new RecordingEncoder(std::move(writer)));
  encoder->_thread = std::thread([raw = encoder.get()] { raw->run(); });
  return encoder;
}

RecordingEncoder::RecordingEncoder(std::unique_ptr<Mp4Writer> writer)
    : _writer(std::move(writer)), _codec(_writer->codecName()) {
  _finished.start();
}

RecordingEncoder::~RecordingEncoder() {
  {
    std::lock_guard lock(_mutex);
    _abandoned = true;
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
}

void RecordingEncoder::push(QImage picture, Clock::time_point captured) {
  bool replaced = false;
  {
    std::lock_guard lock(_mutex);
    if (_end || _abandoned) return;
    replaced = _waiting.has_value();
    _waiting = Picture{std::move(picture), captured};
  }
  if (replaced) _skipped.fetch_add(1);
  _wake.notify_one();
}

QFuture<bool> RecordingEncoder::finish(Clock::time_point end) {
  {
    std::lock_guard lock(_mutex);
    _end = end;
  }
  _wake.notify_one();
  return _finished.future();
}

void RecordingEncoder::run() {
  bool ok = true;
  for (;;) {
    std::optional<Picture> picture;
    std::optional<Clock::time_point> end;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _abandoned || _waiting || _end; });
      if (_abandoned) break;
      picture = std::exchange(_waiting, std::nullopt);
      if (!picture) end = _end;
    }
    if (picture) {
      // A failed frame spoils the file; the rest is not encoded.
      if (ok && !_writer->write(picture->image, picture->captured)) ok = false;
      if (ok) _written.store(_writer->framesWritten());
      continue;
    }
    ok = _writer->finish(*end) && ok;
    _written.store(_writer->framesWritten());
    _finished.addResult(ok);
    _finished.finish();
    return;
  }
  // Abandoned: nobody waits for the file.
  _finished.addResult(false);
  _finished.finish();
}

}  // namespace ekyc
