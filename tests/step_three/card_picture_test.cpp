/*
 * Checks how a cropped card picture is encoded, kept on disk and handed to the views. A synthetic
 * gradient with known channel values stands in for a crop, so the encoder's output can be compared
 * pixel by pixel. The folder and the image provider are both tested through to their end, when the
 * pictures have to be gone.
 */
#include "step_three/card_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

// Red grows with x, green with y, and blue stays at 40, so each channel can be told apart. At
// width 96 the last column gets 95 * 255 / 96 = 252, which fits a byte.
ekyc_sdk::RgbaImage gradient(int width, int height) {
  ekyc_sdk::RgbaImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, ekyc_sdk::rgbaPixel(static_cast<std::uint8_t>(x * 255 / width),
                                               static_cast<std::uint8_t>(y * 255 / height), 40));
    }
  }
  return image;
}

TEST(CardPicture, JpegAtQualityHundredKeepsTheCropsPixelsAndChannelOrder) {
  const auto crop = gradient(96, 60);
  const QImage decoded = QImage::fromData(encodeJpeg(crop, 100), "JPEG").convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(decoded.size(), QSize(96, 60));
  int worst = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 96; ++x) {
      const QColor got = decoded.pixelColor(x, y);
      const auto want = crop.pixel(x, y);
      worst = std::max({worst, std::abs(got.red() - ekyc_sdk::redOf(want)),
                        std::abs(got.green() - ekyc_sdk::greenOf(want)), std::abs(got.blue() - ekyc_sdk::blueOf(want))});
    }
  }
  // At the right edge red is 252 and blue 40, so a swap would give an error of about 212.
  EXPECT_LE(worst, 6) << "red and blue must not be swapped";
  EXPECT_TRUE(encodeJpeg({}, 100).isEmpty());
}

TEST(CardPicture, FolderIsOwnerOnlyReplacesItsFilesAndGoesWithItsOwner) {
  // Declared outside the block so that the path can still be checked after the folder object is
  // destroyed.
  QString folder;
  {
    CardPictureFolder pictures;
    // No folder exists until the first write.
    EXPECT_TRUE(pictures.path().isEmpty());
    const auto first = pictures.write(QStringLiteral("front.jpg"), QByteArray(5000, 'a'));
    const auto second = pictures.write(QStringLiteral("front.jpg"), QByteArray("short"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    folder = pictures.path();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath()));
    QFile file(*second);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("short")) << "an older, longer file is replaced whole";
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(*second).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
  }
  EXPECT_FALSE(QFileInfo::exists(folder)) << "the pictures go when the flow ends";
}

TEST(CardPicture, ViewsGetTheNewestPictureOfASideUntilTheFlowEnds) {
  CardPictureProvider provider;
  const QString first = CardPictureProvider::publish(QStringLiteral("front"), encodeJpeg(gradient(40, 20)));
  const QString second = CardPictureProvider::publish(QStringLiteral("front"), encodeJpeg(gradient(60, 30)));
  EXPECT_NE(first, second) << "a new address makes the view load again";
  // Cuts off the scheme and provider name, since a provider is asked for just the part after them.
  const QString id = second.section(QStringLiteral("image://ekycCard/"), 1);
  QSize size;
  // The second size, 60 x 30, shows that the newer picture is served and not the 40 x 20 one.
  EXPECT_EQ(provider.requestImage(id, &size, {}).size(), QSize(60, 30));
  CardPictureProvider::forgetAll();
  EXPECT_TRUE(provider.requestImage(id, &size, {}).isNull());
}

}  // namespace
}  // namespace ekyc
