#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ekyc {

// Request headers, in the order they go out.
using ApiHeaders = QList<QPair<QString, QString>>;

// A raw HTTP reply as it arrived.
struct ApiReply {
  int statusCode = 0;
  QByteArray body;

  QString text() const { return QString::fromUtf8(body); }
};

}  // namespace ekyc
