#pragma once

#include "../app/platform/camera/camera_controller.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QVideoSink>

namespace ekyc {

// The camera preview under the software scene graph (where VideoOutput shows black):
// paints the controller's latest preview frame, scaled to cover the item and centred.
class CameraPaintedPreview : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(ekyc::CameraController* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)

 public:
  explicit CameraPaintedPreview(QQuickItem* parent = nullptr);

  CameraController* controller() const { return _controller; }
  void setController(CameraController* controller);
  bool hasFrame() const { return _frame.isValid(); }

  void paint(QPainter* painter) override;

 signals:
  void controllerChanged();
  void hasFrameChanged();

 private:
  void takeFrame();

  QPointer<CameraController> _controller;
  QMetaObject::Connection _connection;
  QVideoFrame _frame;
};

// Hands the controller's preview frames to a VideoOutput's sink (hardware scene graph).
// The frame is shared, not copied.
class CameraVideoSinkFeeder : public QObject {
  Q_OBJECT
  Q_PROPERTY(ekyc::CameraController* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

 public:
  using QObject::QObject;

  CameraController* controller() const { return _controller; }
  void setController(CameraController* controller);
  QVideoSink* videoSink() const { return _sink; }
  void setVideoSink(QVideoSink* sink);

 signals:
  void controllerChanged();
  void videoSinkChanged();

 private:
  void feed();

  QPointer<CameraController> _controller;
  QPointer<QVideoSink> _sink;
  QMetaObject::Connection _connection;
};

// The rectangle that covers `area` with a picture of `picture` size, centred.
QRectF coverRect(const QSizeF& picture, const QRectF& area);

// Registers both under "EKyc" 1.0; once per process.
void registerCameraPreviewTypes();

}  // namespace ekyc
