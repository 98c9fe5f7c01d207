#include "card_scene.h"

#include "ekyc_sdk/utils/image_utils.h"
#include "step_three/ekyc_step_three_camera_screen.h"

#include <QPainter>

namespace ekyc::testing {

QRectF cardWindowOnScreen(QSizeF screen) {
  using Screen = EKycStepThreeCameraState;
  return {Screen::kMaskLeft, Screen::kMaskTop, screen.width() - 2 * Screen::kMaskLeft, Screen::kMaskHeight};
}

QRect CardInWindowScene::cardRect(QSize size) const {
  ekyc_sdk::SdkConfig config;
  config.screenSize = {_screen.width(), _screen.height()};
  const QRectF window = cardWindowOnScreen(_screen);
  config.maskView = {window.x(), window.y(), window.width(), window.height()};
  const auto rect = ekyc_sdk::guideFrameRect(size.width(), size.height(), config);
  return {rect.x, rect.y, rect.width, rect.height};
}

QImage CardInWindowScene::frameAt(long long, QSize size) const {
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(QColor(0x6B, 0x5A, 0x48));  // a wooden table
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(cardRect(size), _card);
  return frame;
}

QImage cardSample(const QString& name) {
  return QImage(QStringLiteral(EKYC_CARD_SAMPLES "/") + name + QStringLiteral(".ppm"));
}

std::shared_ptr<CardInWindowScene> cardScene(const QString& sampleName, QSizeF screen) {
  return std::make_shared<CardInWindowScene>(cardSample(sampleName), screen);
}

}  // namespace ekyc::testing
