#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace ekyc {

// The reference backend as a child process on loopback: started with a free port, its
// address read from the line it prints, stopped (SIGTERM) when this object goes.
class ReferenceBackendProcess {
 public:
  // The code a development-mode backend started by the desktop run accepts for every OTP.
  static constexpr const char* kDevelopmentOtp = "246810";
  // Codes per applicant and hour it sends: the desktop runs register the same applicant again
  // and again against one database, far more often than the backend's default allows.
  static constexpr const char* kDevelopmentOtpIssueLimit = "1000";

  struct Options {
    QString executable = defaultExecutable();
    QString stateDir;        // empty: the backend's own default
    QString fixedOtp;        // development mode with this code; empty: no development mode
    QStringList extraArguments;
    // HTTPS with this certificate (PEM) and key; the address is then "https://localhost:<port>/".
    QString tlsCertificate;
    QString tlsKey;
    int startTimeoutMs = 20000;
  };

  explicit ReferenceBackendProcess(Options options);
  ~ReferenceBackendProcess();
  ReferenceBackendProcess(const ReferenceBackendProcess&) = delete;
  ReferenceBackendProcess& operator=(const ReferenceBackendProcess&) = delete;

  // Starts it and waits for its port; on failure `error` says why.
  bool start(QString* error);
  void stop();
  bool isRunning() const;

  // "http://127.0.0.1:<port>/", or "https://localhost:<port>/" with a certificate.
  QString baseUrl() const;
  // The bank logo it serves.
  QString logoUrl() const { return baseUrl() + QStringLiteral("static/logo.png"); }
  const QString& logPath() const { return _logPath; }
  const QString& databasePath() const { return _databasePath; }

  // The backend built with this module (set by the build), if any.
  static QString defaultExecutable();

 private:
  Options _options;
  std::unique_ptr<QProcess> _process;
  int _port = 0;
  QString _logPath;
  QString _databasePath;
};

// The desktop runs' backend: started in development mode with kDevelopmentOtp and
// kDevelopmentOtpIssueLimit, the request layer pointed at it. Null (with `error` set) when it did not start.
// `extraArguments` go to the backend after those.
std::unique_ptr<ReferenceBackendProcess> startDevelopmentBackend(const QString& stateDir, QString* error,
                                                                 const QStringList& extraArguments = {});

}  // namespace ekyc
