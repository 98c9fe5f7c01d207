#include "otp_source.h"

#include "app/desktop/reference_backend_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace ekyc::flow {
namespace {

QString codeInFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression sixDigits(QStringLiteral("\\b(\\d{6})\\b"));
  const auto match = sixDigits.match(QString::fromUtf8(file.readAll()));
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QString takeOtp(const OtpSource& source, QString* error) {
  switch (source.kind) {
    case OtpSource::Kind::Development:
      return QString::fromLatin1(ReferenceBackendProcess::kDevelopmentOtp);
    case OtpSource::Kind::Fixed:
      return source.code;
    case OtpSource::Kind::File:
      break;
  }
  const QDeadlineTimer deadline(source.waitMs);
  for (;;) {
    const QString code = codeInFile(source.path);
    if (!code.isEmpty()) return code;
    if (deadline.hasExpired()) break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  if (error) *error = QStringLiteral("no six-digit code appeared in %1 within %2 ms").arg(source.path).arg(source.waitMs);
  return {};
}

}  // namespace ekyc::flow
