#include "recording_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>

namespace ekyc {
namespace {

QTemporaryDir& folder() {
  // QTemporaryDir makes the folder with owner-only permissions.
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ekyc-videos-XXXXXX"));
  return dir;
}

}  // namespace

QString RecordingFolder::path() { return folder().isValid() ? folder().path() : QString(); }

QString RecordingFolder::newVideoPath() {
  static std::atomic<int> next{0};
  if (!folder().isValid()) return {};
  return folder().filePath(QStringLiteral("video-%1.mp4").arg(++next));
}

}  // namespace ekyc
