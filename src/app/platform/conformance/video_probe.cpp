#include "video_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ekyc::conformance {

VideoFileInfo probeVideoFile(const QString& path) {
  VideoFileInfo info;
  AVFormatContext* format = nullptr;
  const QByteArray file = path.toUtf8();
  if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0) return info;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return info;
  }
  int videoIndex = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* parameters = format->streams[i]->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++info.videoStreams;
      if (videoIndex < 0) videoIndex = static_cast<int>(i);
    }
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) ++info.audioStreams;
  }
  if (videoIndex >= 0) {
    AVStream* stream = format->streams[videoIndex];
    info.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    if (stream->duration != AV_NOPTS_VALUE) info.seconds = stream->duration * av_q2d(stream->time_base);
    // Decode every frame: a file that only looks right in its index does not count.
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (codec && avcodec_parameters_to_context(codec, stream->codecpar) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0) {
      AVPacket* packet = av_packet_alloc();
      AVFrame* frame = av_frame_alloc();
      auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) ++info.frames;
      };
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex && avcodec_send_packet(codec, packet) >= 0) drain();
        av_packet_unref(packet);
      }
      avcodec_send_packet(codec, nullptr);
      drain();
      av_frame_free(&frame);
      av_packet_free(&packet);
      info.readable = true;
    }
    avcodec_free_context(&codec);
  }
  avformat_close_input(&format);
  return info;
}

}  // namespace ekyc::conformance
