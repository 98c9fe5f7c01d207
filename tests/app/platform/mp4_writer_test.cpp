#include "app/platform/camera/mp4_writer.h"
#include "mp4_probe.h"

#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

TEST(Mp4Writer, BothCodecsGiveFilesThatReadBackFrameForFrame) {
  QTemporaryDir dir;
  struct Case {
    Mp4Writer::Codec codec;
    const char* readBack;
  };
  for (const Case& c : {Case{Mp4Writer::Codec::Best, "h264"}, Case{Mp4Writer::Codec::Mpeg4Part2, "mpeg4"}}) {
    SCOPED_TRACE(c.readBack);
    const QString path = dir.filePath(QString::fromLatin1(c.readBack) + QStringLiteral(".mp4"));
    QString error;
    auto writer = Mp4Writer::open(path, 64, 48, 30, &error, 1, c.codec);
    ASSERT_TRUE(writer) << error.toStdString();
    QImage picture(32, 24, QImage::Format_RGB32);  // scaled to the file's size
    for (int i = 0; i < 45; ++i) {
      picture.fill(qRgb(4 * i, 100, 200 - 4 * i));
      ASSERT_TRUE(writer->write(picture));
    }
    ASSERT_TRUE(writer->finish());
    EXPECT_EQ(writer->framesWritten(), 45);
    const auto video = testing::probeVideoFile(path);
    ASSERT_TRUE(video.readable);
    EXPECT_EQ(video.codec.toStdString(), c.readBack);
    EXPECT_EQ(video.frames, 45);
    EXPECT_NEAR(video.seconds, 1.5, 0.034);
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.audioStreams, 0);
  }
}

// A camera that delivered only some of its frames: the file lasts as long as the capture.
TEST(Mp4Writer, FramesGivenTheirCaptureTimeLastAsLongAsTheCapture) {
  QTemporaryDir dir;
  for (const auto codec : {Mp4Writer::Codec::Best, Mp4Writer::Codec::Mpeg4Part2}) {
    const QString path = dir.filePath(QStringLiteral("late-%1.mp4").arg(static_cast<int>(codec)));
    QString error;
    auto writer = Mp4Writer::open(path, 64, 48, 30, &error, 1, codec);
    ASSERT_TRUE(writer) << error.toStdString();
    QImage picture(64, 48, QImage::Format_RGB32);
    const auto start = std::chrono::steady_clock::time_point(std::chrono::hours(2));
    // 8 s at 30 fps with two frames of three dropped, and two frames stamped alike.
    for (int i = 0; i < 240; i += 3) {
      picture.fill(qRgb(i, 100, 240 - i));
      ASSERT_TRUE(writer->write(picture, start + std::chrono::milliseconds(i * 1000 / 30)));
    }
    ASSERT_TRUE(writer->write(picture, start + std::chrono::milliseconds(7970)));
    ASSERT_TRUE(writer->write(picture, start + std::chrono::milliseconds(7970)));
    ASSERT_TRUE(writer->finish());
    const auto video = testing::probeVideoFile(path);
    ASSERT_TRUE(video.readable);
    EXPECT_EQ(video.frames, 82);
    EXPECT_NEAR(video.seconds, 8.0, 0.1);
  }
}

// A camera late for its first frame and stalled before the stop: the file still spans the
// recording, from its start to its stop.
TEST(Mp4Writer, AFileGivenItsStartAndEndSpansTheRecording) {
  QTemporaryDir dir;
  for (const auto codec : {Mp4Writer::Codec::Best, Mp4Writer::Codec::Mpeg4Part2}) {
    const QString path = dir.filePath(QStringLiteral("span-%1.mp4").arg(static_cast<int>(codec)));
    QString error;
    auto writer = Mp4Writer::open(path, 64, 48, 30, &error, 1, codec);
    ASSERT_TRUE(writer) << error.toStdString();
    const auto start = std::chrono::steady_clock::time_point(std::chrono::hours(3));
    writer->startClockAt(start);
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int ms = 700; ms <= 2500; ms += 600) {
      picture.fill(qRgb(ms / 10, 100, 50));
      ASSERT_TRUE(writer->write(picture, start + std::chrono::milliseconds(ms)));
    }
    ASSERT_TRUE(writer->finish(start + std::chrono::milliseconds(6000)));
    const auto video = testing::probeVideoFile(path);
    ASSERT_TRUE(video.readable);
    EXPECT_EQ(video.frames, 5) << "four pictures, the last shown again before the end";
    EXPECT_EQ(writer->framesWritten(), 5);
    EXPECT_NEAR(video.seconds, 6.0, 0.01);
  }
}

TEST(Mp4Writer, RefusesOddSizesAndUnwritablePaths) {
  QString error;
  EXPECT_FALSE(Mp4Writer::open(QStringLiteral("/tmp/odd.mp4"), 63, 48, 30, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("63x48")));
  error.clear();
  EXPECT_FALSE(Mp4Writer::open(QStringLiteral("/no/such/folder/video.mp4"), 64, 48, 30, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/no/such/folder/video.mp4")));
}

}  // namespace
}  // namespace ekyc
