#include "uploads.h"

#include <fstream>
#include <stdexcept>

namespace ekyc::backend {

namespace {

unsigned byteAt(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

}  // namespace

bool looksLikeJpeg(std::string_view bytes) {
  const std::size_t n = bytes.size();
  return n >= 4 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8 && byteAt(bytes, 2) == 0xFF &&
         byteAt(bytes, n - 2) == 0xFF && byteAt(bytes, n - 1) == 0xD9;
}

bool looksLikeMp4(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(4, 4) != "ftyp") return false;
  const std::size_t boxSize =
      (byteAt(bytes, 0) << 24) | (byteAt(bytes, 1) << 16) | (byteAt(bytes, 2) << 8) | byteAt(bytes, 3);
  return boxSize >= 16 && boxSize <= bytes.size();
}

void storeUpload(const std::filesystem::path& dir, std::int64_t leadId, const std::string& name,
                 std::string_view bytes) {
  const auto folder = dir / std::to_string(leadId);
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot store the upload " + name);
}

}  // namespace ekyc::backend
