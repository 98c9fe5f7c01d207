#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ekyc::backend {

// Checked by content, not by the declared type or file name.
bool looksLikeJpeg(std::string_view bytes);  // SOI marker at the start, EOI at the end
bool looksLikeMp4(std::string_view bytes);   // ISO media file: an "ftyp" box first

// Keeps an accepted upload as <dir>/<leadId>/<name>; the name is ours, never the client's.
void storeUpload(const std::filesystem::path& dir, std::int64_t leadId, const std::string& name,
                 std::string_view bytes);

}  // namespace ekyc::backend
