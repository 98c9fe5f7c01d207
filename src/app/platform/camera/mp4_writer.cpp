#include "mp4_writer.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace ekyc {
namespace {

constexpr int kTicksPerSecond = 1000;

QString avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

const AVCodec* pickEncoder(Mp4Writer::Codec codec) {
  // libav's own progress lines are not this module's log.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  if (codec == Mp4Writer::Codec::Best) {
    if (const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264)) return h264;
  }
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

}  // namespace

struct Mp4Writer::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int width = 0;
  int height = 0;
  int framesPerSecond = 0;
  int frames = 0;
  std::int64_t lastPts = -1;
  std::optional<std::chrono::steady_clock::time_point> firstCapture;
  bool headerWritten = false;

  std::int64_t ticksSinceStart(std::chrono::steady_clock::time_point time) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time - *firstCapture).count();
  }
  std::int64_t nominalFrameTicks() const { return std::max(1, kTicksPerSecond / framesPerSecond); }
  bool finished = false;
  bool failed = false;

  ~Impl() {
    if (headerWritten && !finished) av_write_trailer(format);
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends one frame (null: the end) and writes every packet the encoder has ready.
  bool encode(AVFrame* input) {
    if (avcodec_send_frame(codec, input) < 0) return false;
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (received < 0) return false;
      // The last frame lasts one frame at the nominal rate; the others last until the next.
      if (packet->duration <= 0) packet->duration = nominalFrameTicks();
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(format, packet);
      av_packet_unref(packet);
      if (written < 0) return false;
    }
  }
};

Mp4Writer::Mp4Writer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Mp4Writer::~Mp4Writer() = default;

std::unique_ptr<Mp4Writer> Mp4Writer::open(const QString& path, int width, int height, int framesPerSecond,
                                           QString* error, int threads, Codec codec) {
  auto fail = [&](const QString& why) -> std::unique_ptr<Mp4Writer> {
    if (error) *error = why;
    return nullptr;
  };
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || framesPerSecond <= 0) {
    return fail(QStringLiteral("unsupported video size %1x%2 at %3 fps").arg(width).arg(height).arg(framesPerSecond));
  }
  const AVCodec* encoder = pickEncoder(codec);
  if (!encoder) return fail(QStringLiteral("no H.264 or MPEG-4 encoder in libavcodec"));

  auto impl = std::make_unique<Impl>();
  impl->width = width;
  impl->height = height;
  impl->framesPerSecond = framesPerSecond;
  const QByteArray file = path.toUtf8();
  int result = avformat_alloc_output_context2(&impl->format, nullptr, "mp4", file.constData());
  if (result < 0 || !impl->format) return fail(QStringLiteral("mp4 muxer: ") + avError(result));

  impl->codec = avcodec_alloc_context3(encoder);
  impl->codec->width = width;
  impl->codec->height = height;
  // Milliseconds: fine enough for capture times, and within MPEG-4 Part 2's limit of 65535.
  impl->codec->time_base = AVRational{1, kTicksPerSecond};
  impl->codec->framerate = AVRational{framesPerSecond, 1};
  impl->codec->pix_fmt = AV_PIX_FMT_YUV420P;
  impl->codec->gop_size = framesPerSecond;
  impl->codec->thread_count = threads;
  if (encoder->id == AV_CODEC_ID_H264) {
    av_opt_set(impl->codec->priv_data, "preset", "veryfast", 0);
    av_opt_set(impl->codec->priv_data, "tune", "zerolatency", 0);
    av_opt_set(impl->codec->priv_data, "crf", "23", 0);
  } else {
    impl->codec->bit_rate = static_cast<int64_t>(width) * height * 4;
    impl->codec->max_b_frames = 0;
  }
  if (impl->format->oformat->flags & AVFMT_GLOBALHEADER) impl->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(impl->codec, encoder, nullptr);
  if (result < 0) return fail(QStringLiteral("encoder %1: %2").arg(QLatin1String(encoder->name), avError(result)));

  impl->stream = avformat_new_stream(impl->format, nullptr);
  if (!impl->stream) return fail(QStringLiteral("mp4 muxer: no stream"));
  avcodec_parameters_from_context(impl->stream->codecpar, impl->codec);
  impl->stream->time_base = impl->codec->time_base;
  impl->stream->avg_frame_rate = impl->codec->framerate;

  result = avio_open(&impl->format->pb, file.constData(), AVIO_FLAG_WRITE);
  if (result < 0) return fail(QStringLiteral("cannot write %1: %2").arg(path, avError(result)));
  result = avformat_write_header(impl->format, nullptr);
  if (result < 0) return fail(QStringLiteral("mp4 header: ") + avError(result));
  impl->headerWritten = true;

  impl->frame = av_frame_alloc();
  impl->frame->format = AV_PIX_FMT_YUV420P;
  impl->frame->width = width;
  impl->frame->height = height;
  impl->packet = av_packet_alloc();
  if (!impl->frame || !impl->packet || av_frame_get_buffer(impl->frame, 0) < 0) {
    return fail(QStringLiteral("out of memory for video frames"));
  }
  return std::unique_ptr<Mp4Writer>(new Mp4Writer(std::move(impl)));
}

bool Mp4Writer::write(const QImage& image) {
  const Impl& d = *_impl;
  // The nominal rate, rounded per frame so that the length does not drift.
  const std::int64_t nominal = (static_cast<std::int64_t>(d.frames) * kTicksPerSecond + d.framesPerSecond / 2) /
                               d.framesPerSecond;
  return writeAt(image, d.lastPts < 0 ? 0 : nominal);
}

bool Mp4Writer::write(const QImage& image, std::chrono::steady_clock::time_point captureTime) {
  Impl& d = *_impl;
  if (!d.firstCapture) d.firstCapture = captureTime;
  // The first frame opens the file, even one captured after the start.
  const std::int64_t pts = d.lastPts < 0 ? 0 : d.ticksSinceStart(captureTime);
  return writeAt(image, pts);
}

void Mp4Writer::startClockAt(std::chrono::steady_clock::time_point start) {
  if (_impl->lastPts < 0) _impl->firstCapture = start;
}

bool Mp4Writer::writeAt(const QImage& image, std::int64_t pts) {
  Impl& d = *_impl;
  if (d.failed || d.finished || image.isNull()) return false;
  const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_RGB32);
  // RGB32 is B, G, R, X in memory on little-endian machines.
  d.scaler = sws_getCachedContext(d.scaler, source.width(), source.height(), AV_PIX_FMT_BGRA, d.width, d.height,
                                  AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scaler || av_frame_make_writable(d.frame) < 0) {
    d.failed = true;
    return false;
  }
  const std::uint8_t* sourcePlanes[1] = {source.constBits()};
  const int sourceStrides[1] = {static_cast<int>(source.bytesPerLine())};
  sws_scale(d.scaler, sourcePlanes, sourceStrides, 0, source.height(), d.frame->data, d.frame->linesize);
  return encodeAt(pts);
}

bool Mp4Writer::encodeAt(std::int64_t pts) {
  Impl& d = *_impl;
  d.frame->pts = std::max(pts, d.lastPts + 1);  // the muxer needs rising times
  if (!d.encode(d.frame)) {
    d.failed = true;
    return false;
  }
  d.lastPts = d.frame->pts;
  ++d.frames;
  return true;
}

bool Mp4Writer::finish(std::chrono::steady_clock::time_point end) {
  Impl& d = *_impl;
  if (!d.finished && !d.failed && d.lastPts >= 0 && d.firstCapture) {
    // The frame buffer still holds the last picture: shown once more one nominal frame
    // before the end, it lasts until the end.
    const std::int64_t again = d.ticksSinceStart(end) - d.nominalFrameTicks();
    if (again > d.lastPts && av_frame_make_writable(d.frame) >= 0) encodeAt(again);
  }
  return finish();
}

bool Mp4Writer::finish() {
  Impl& d = *_impl;
  if (d.finished) return !d.failed;
  d.finished = true;
  if (!d.failed && !d.encode(nullptr)) d.failed = true;
  if (av_write_trailer(d.format) < 0) d.failed = true;
  if (avio_closep(&d.format->pb) < 0) d.failed = true;
  return !d.failed;
}

int Mp4Writer::framesWritten() const { return _impl->frames; }

QString Mp4Writer::codecName() const { return QString::fromLatin1(_impl->codec->codec->name); }

}  // namespace ekyc
