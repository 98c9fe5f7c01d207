#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ekyc::backend {

class StateBudget;

// Checked by content, not by the declared type or file name.
bool looksLikeJpeg(std::string_view bytes);  // SOI marker at the start, EOI at the end
bool looksLikeMp4(std::string_view bytes);   // ISO media file: an "ftyp" box first

// An accepted upload written whole beside its final place (<dir>/<leadId>/<name>, owner-only)
// and flushed to disk; commit() renames it into place, so a reader never sees part of a file,
// even after a crash. Dropped uncommitted, the written copy is removed.
class StagedUpload {
 public:
  // The name is ours, never the client's. Throws StateFolderFull when the bytes do not fit in
  // the budget, and when it cannot write.
  StagedUpload(const std::filesystem::path& dir, std::int64_t leadId, const std::string& name,
               std::string_view bytes, StateBudget& budget);
  ~StagedUpload();
  StagedUpload(StagedUpload&& other) noexcept;
  StagedUpload(const StagedUpload&) = delete;
  StagedUpload& operator=(const StagedUpload&) = delete;
  StagedUpload& operator=(StagedUpload&&) = delete;

  void commit();
  std::size_t size() const { return size_; }

 private:
  std::filesystem::path staged_;
  std::filesystem::path final_;
  std::size_t size_ = 0;
  StateBudget* budget_;
};

// Moves a lead's uploads out of the way at once (nothing of them is served or counted any
// more) and returns where they went, empty when there were none; removeSetAside deletes them.
std::filesystem::path setAsideUploads(const std::filesystem::path& dir, std::int64_t leadId, StateBudget& budget);
void removeSetAside(const std::filesystem::path& setAside);

// Half-written copies a crash left behind (the rename never came) and uploads set aside
// but not yet deleted: removed at start.
void removeStagedLeftovers(const std::filesystem::path& dir);

}  // namespace ekyc::backend
