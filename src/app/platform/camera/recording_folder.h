#pragma once

#include <QString>

namespace ekyc {

// Where recorded videos go: one folder per process under the system's temporary folder,
// readable by this user only, removed when the process ends.
class RecordingFolder {
 public:
  // A new, unused MP4 path in it; empty when the folder cannot be made.
  static QString newVideoPath();
  static QString path();
};

}  // namespace ekyc
