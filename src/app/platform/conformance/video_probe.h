#pragma once

#include <QString>

namespace ekyc::conformance {

// What libavformat reads back from a video file.
struct VideoFileInfo {
  bool readable = false;
  int videoStreams = 0;
  int audioStreams = 0;
  QString codec;
  int width = 0;
  int height = 0;
  int frames = 0;          // decoded frames
  double seconds = 0;      // the video stream's duration
};

VideoFileInfo probeVideoFile(const QString& path);

}  // namespace ekyc::conformance
