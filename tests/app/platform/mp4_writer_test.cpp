#include "app/platform/camera/mp4_writer.h"
#include "mp4_probe.h"

#include <QTemporaryDir>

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
