#pragma once

#include "app/platform/camera/camera_scene.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace ekyc::testing {

// The card screens' guide window on a screen of this size (what the engine crops).
QRectF cardWindowOnScreen(QSizeF screen);

// A card held in the card screens' window: the picture fills exactly the part of the upright
// frame that the window shows on a screen of `screen` size, on a plain table around it.
class CardInWindowScene : public CameraScene {
 public:
  CardInWindowScene(QImage card, QSizeF screen) : _card(std::move(card)), _screen(screen) {}

  QImage frameAt(long long index, QSize size) const override;
  long long keyAt(long long) const override { return 0; }

  // Where the card lies in an upright frame of `size`.
  QRect cardRect(QSize size) const;

 private:
  QImage _card;
  QSizeF _screen;
};

// One of the generated card samples (tests/ekyc_sdk/models/data/cards), e.g.
// "01_valid_front_CCCD"; null when it is missing.
QImage cardSample(const QString& name);
std::shared_ptr<CardInWindowScene> cardScene(const QString& sampleName, QSizeF screen = {390, 844});

}  // namespace ekyc::testing
