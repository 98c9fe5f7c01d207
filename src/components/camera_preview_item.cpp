#include "camera_preview_item.h"

#include <QPainter>
#include <QQmlEngine>

namespace ekyc {

QRectF coverRect(const QSizeF& picture, const QRectF& area) {
  if (picture.isEmpty() || area.isEmpty()) return area;
  const double scale = std::max(area.width() / picture.width(), area.height() / picture.height());
  const QSizeF size = picture * scale;
  return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

CameraPaintedPreview::CameraPaintedPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setOpaquePainting(true);
  setFillColor(Qt::black);
}

void CameraPaintedPreview::setController(CameraController* controller) {
  if (_controller == controller) return;
  disconnect(_connection);
  _controller = controller;
  if (controller) {
    _connection = connect(controller, &CameraController::previewFrameChanged, this, &CameraPaintedPreview::takeFrame);
  }
  takeFrame();
  emit controllerChanged();
}

void CameraPaintedPreview::takeFrame() {
  const bool had = hasFrame();
  _frame = _controller ? _controller->previewFrame() : QVideoFrame();
  if (had != hasFrame()) emit hasFrameChanged();
  update();
}

void CameraPaintedPreview::paint(QPainter* painter) {
  if (!_frame.isValid()) return;
  // paint() maps the frame itself; the shared frame stays untouched for other views.
  QVideoFrame frame = _frame;
  QVideoFrame::PaintOptions options;
  options.backgroundColor = Qt::black;
  painter->setClipRect(boundingRect());
  frame.paint(painter, coverRect(frame.size(), boundingRect()), options);
}

void CameraVideoSinkFeeder::setController(CameraController* controller) {
  if (_controller == controller) return;
  disconnect(_connection);
  _controller = controller;
  if (controller) _connection = connect(controller, &CameraController::previewFrameChanged, this, &CameraVideoSinkFeeder::feed);
  feed();
  emit controllerChanged();
}

void CameraVideoSinkFeeder::setVideoSink(QVideoSink* sink) {
  if (_sink == sink) return;
  _sink = sink;
  feed();
  emit videoSinkChanged();
}

void CameraVideoSinkFeeder::feed() {
  if (_sink && _controller) _sink->setVideoFrame(_controller->previewFrame());
}

void registerCameraPreviewTypes() {
  static const bool done = [] {
    qmlRegisterType<CameraPaintedPreview>("EKyc", 1, 0, "CameraPaintedPreview");
    qmlRegisterType<CameraVideoSinkFeeder>("EKyc", 1, 0, "CameraVideoSinkFeeder");
    qmlRegisterUncreatableType<CameraController>("EKyc", 1, 0, "CameraController",
                                                 QStringLiteral("made by the camera facility"));
    return true;
  }();
  (void)done;
}

}  // namespace ekyc
