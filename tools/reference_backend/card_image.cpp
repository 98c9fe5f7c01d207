#include "card_image.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace ekyc::backend {

namespace {

// libjpeg reports errors through a callback that must not return: jump back out.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool tooManyScans = false;
};

// A progressive picture can hold thousands of tiny scans, each a pass over the whole picture.
struct ScanGuard {
  jpeg_progress_mgr manager;
  int maxScans = 0;
};

void checkScans(j_common_ptr info) {
  auto* guard = reinterpret_cast<ScanGuard*>(info->progress);
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > guard->maxScans) {
    auto* error = reinterpret_cast<ErrorJump*>(info->err);
    error->tooManyScans = true;
    std::snprintf(error->message, sizeof error->message, "more than %d scans", guard->maxScans);
    std::longjmp(error->jump, 1);
  }
}

void leave(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Counts warnings (level -1) without printing them; trace messages are dropped.
void countWarning(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

}  // namespace

DecodedJpeg decodeJpeg(std::string_view bytes, const JpegLimits& limits) {
  DecodedJpeg result;
  jpeg_decompress_struct info{};
  ErrorJump jumpError{};
  ScanGuard scans{};
  info.err = jpeg_std_error(&jumpError.manager);
  jumpError.manager.error_exit = &leave;
  jumpError.manager.emit_message = &countWarning;
  if (setjmp(jumpError.jump)) {
    result.verdict = jumpError.tooManyScans ? JpegVerdict::TooLarge : JpegVerdict::Unreadable;
    result.error = jumpError.message;
    jpeg_destroy_decompress(&info);
    return result;
  }
  jpeg_create_decompress(&info);
  // Beyond this the decoder would need a backing store, which it has not: an error, not gigabytes.
  info.mem->max_memory_to_use = limits.maxDecoderMemory;
  scans.manager.progress_monitor = &checkScans;
  scans.maxScans = limits.maxScans;
  info.progress = &scans.manager;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  result.size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  const long long pixels = static_cast<long long>(info.image_width) * info.image_height;
  if (static_cast<long long>(info.image_width) > limits.maxSide ||
      static_cast<long long>(info.image_height) > limits.maxSide || pixels > limits.maxPixels) {
    jpeg_destroy_decompress(&info);
    result.verdict = JpegVerdict::TooLarge;
    result.error = "the picture declares " + std::to_string(info.image_width) + "x" + std::to_string(info.image_height);
    return result;
  }
  jpeg_start_decompress(&info);
  // Owned by the decoder, so that an error's jump out leaks nothing.
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
  // A stream cut short is patched up by libjpeg with a warning: that is no readable card.
  const bool truncated = jumpError.manager.num_warnings > 0;
  result.size = {static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (truncated) {
    result.error = "the image data is incomplete";
    return result;
  }
  result.verdict = JpegVerdict::Readable;
  return result;
}

std::string encodeGreyJpeg(int width, int height, int quality, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 128);
  while (info.next_scanline < info.image_height) {
    unsigned char* rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

}  // namespace ekyc::backend
