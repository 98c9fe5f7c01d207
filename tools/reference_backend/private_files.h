#pragma once

#include <filesystem>

namespace ekyc::backend {

// The backend's state (database, log, key, uploads) is its owner's alone: folders 0700,
// files 0600.

// Creates the folder and any missing parents 0700. An existing folder of this user is made
// 0700 too, unless it is a shared one (sticky, such as /tmp), which is left as it is.
void makePrivateDirectory(const std::filesystem::path& dir);
// Creates the file empty and 0600 when missing; an existing one of this user is made 0600.
void makePrivateFile(const std::filesystem::path& file);

}  // namespace ekyc::backend
