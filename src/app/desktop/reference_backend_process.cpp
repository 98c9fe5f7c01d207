#include "reference_backend_process.h"

#include "../../apis/api_helper.h"
#include "../log.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace ekyc {
namespace {

// "NAME key=value" -> value, when the line begins with NAME.
QString valueOf(const QByteArray& line, const char* name) {
  const QString text = QString::fromUtf8(line).trimmed();
  const QString prefix = QString::fromLatin1(name) + QLatin1Char(' ');
  if (!text.startsWith(prefix)) return {};
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  return equals < 0 ? QString() : text.mid(equals + 1);
}

}  // namespace

ReferenceBackendProcess::ReferenceBackendProcess(Options options) : _options(std::move(options)) {}

ReferenceBackendProcess::~ReferenceBackendProcess() { stop(); }

QString ReferenceBackendProcess::defaultExecutable() {
#ifdef EKYC_REFERENCE_BACKEND_EXE
  return QStringLiteral(EKYC_REFERENCE_BACKEND_EXE);
#else
  return QStringLiteral("ekyc_reference_backend");
#endif
}

bool ReferenceBackendProcess::start(QString* error) {
  const auto fail = [&](const QString& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  if (!QFileInfo(_options.executable).isExecutable()) {
    return fail(QStringLiteral("the reference backend %1 is not built").arg(_options.executable));
  }
  QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
  if (!_options.stateDir.isEmpty()) arguments << QStringLiteral("--state-dir") << _options.stateDir;
  if (!_options.fixedOtp.isEmpty()) arguments << QStringLiteral("--dev") << QStringLiteral("--fixed-otp") << _options.fixedOtp;
  if (!_options.tlsCertificate.isEmpty()) {
    arguments << QStringLiteral("--tls-cert") << _options.tlsCertificate << QStringLiteral("--tls-key") << _options.tlsKey;
  }
  arguments << _options.extraArguments;

  _process = std::make_unique<QProcess>();
  _process->setProcessChannelMode(QProcess::SeparateChannels);
  _process->setReadChannel(QProcess::StandardOutput);
  _process->start(_options.executable, arguments);
  if (!_process->waitForStarted(_options.startTimeoutMs)) return fail(_process->errorString());

  QDeadlineTimer deadline(_options.startTimeoutMs);
  while (_port == 0) {
    if (!_process->canReadLine() && !_process->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      return fail(QStringLiteral("the reference backend did not report its port: ") +
                  QString::fromUtf8(_process->readAllStandardError()).trimmed());
    }
    while (_process->canReadLine()) {
      const QByteArray line = _process->readLine();
      if (const QString log = valueOf(line, "REFERENCE_BACKEND_LOG"); !log.isEmpty()) _logPath = log;
      if (const QString db = valueOf(line, "REFERENCE_BACKEND_DATABASE"); !db.isEmpty()) _databasePath = db;
      if (const QString port = valueOf(line, "REFERENCE_BACKEND_LISTENING"); !port.isEmpty()) _port = port.toInt();
    }
    if (deadline.hasExpired() && _port == 0) return fail(QStringLiteral("the reference backend did not start in time"));
  }
  appLog(QStringLiteral("BACKEND: reference backend at %1 (log %2, database %3)").arg(baseUrl(), _logPath, _databasePath));
  return true;
}

void ReferenceBackendProcess::stop() {
  if (!_process) return;
  if (_process->state() != QProcess::NotRunning) {
    _process->terminate();
    if (!_process->waitForFinished(5000)) {
      _process->kill();
      _process->waitForFinished(2000);
    }
  }
  _process.reset();
  _port = 0;
}

bool ReferenceBackendProcess::isRunning() const { return _process && _process->state() == QProcess::Running; }

std::unique_ptr<ReferenceBackendProcess> startDevelopmentBackend(const QString& stateDir, QString* error,
                                                                 const QStringList& extraArguments) {
  ReferenceBackendProcess::Options options;
  options.stateDir = stateDir;
  options.fixedOtp = QString::fromLatin1(ReferenceBackendProcess::kDevelopmentOtp);
  // The backend ends with the tool or window that started it, even one that is killed.
  options.extraArguments = {QStringLiteral("--otp-issue-limit"),
                            QString::fromLatin1(ReferenceBackendProcess::kDevelopmentOtpIssueLimit),
                            QStringLiteral("--exit-with-parent")};
  options.extraArguments << extraArguments;
  auto backend = std::make_unique<ReferenceBackendProcess>(options);
  if (!backend->start(error)) return nullptr;
  ApiHelper::setBaseUrlOverride(backend->baseUrl());
  return backend;
}

QString ReferenceBackendProcess::baseUrl() const {
  if (!_options.tlsCertificate.isEmpty()) return QStringLiteral("https://localhost:%1/").arg(_port);
  return QStringLiteral("http://127.0.0.1:%1/").arg(_port);
}

}  // namespace ekyc
