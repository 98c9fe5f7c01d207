#pragma once

#include <QString>
#include <QStringList>

namespace ekyc::testing {

// A throw-away certificate authority and the server certificates it signs, made at run time
// in a folder of the test's (no key is ever kept in the sources).
class TestCertificateAuthority {
 public:
  // Writes "<name>-ca.pem" into `folder`.
  TestCertificateAuthority(const QString& folder, const QString& name);
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  struct Issued {
    QString certificatePath;  // PEM: the server certificate
    QString keyPath;          // PEM: its private key
    QString pin;              // base64 SHA-256 of its public key
  };
  // A server certificate for `hostNames` (DNS names or IP addresses), valid from
  // `validFromSeconds` to `validToSeconds` relative to now.
  Issued issue(const QString& name, const QStringList& hostNames, long validFromSeconds = -3600,
               long validToSeconds = 86400) const;

  const QString& bundlePath() const { return _bundlePath; }
  bool isValid() const { return _key && _certificate; }

 private:
  QString _folder;
  QString _bundlePath;
  void* _key = nullptr;          // EVP_PKEY
  void* _certificate = nullptr;  // X509
};

}  // namespace ekyc::testing
