#include "tls_test_certs.h"

#include "apis/transport_security.h"

#include <QByteArray>
#include <QDir>
#include <QHostAddress>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace ekyc::testing {
namespace {

EVP_PKEY* newKey() { return EVP_EC_gen("P-256"); }

void setName(X509_NAME* name, const QString& commonName) {
  const QByteArray cn = commonName.toUtf8();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1,
                             -1, 0);
}

void addExtension(X509* certificate, X509* issuer, int nid, const QByteArray& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
  if (!extension) return;
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

X509* newCertificate(EVP_PKEY* key, const QString& commonName, long fromSeconds, long toSeconds, long serial) {
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate), fromSeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate), toSeconds);
  X509_set_pubkey(certificate, key);
  setName(X509_get_subject_name(certificate), commonName);
  return certificate;
}

bool writePem(const QString& path, X509* certificate, EVP_PKEY* key) {
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
  if (!file) return false;
  const bool written = certificate ? PEM_write_X509(file, certificate) == 1
                                   : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(file);
  return written;
}

QString pinOf(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  const QByteArray spki(reinterpret_cast<const char*>(der), length);
  OPENSSL_free(der);
  return publicKeyPin(spki);
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const QString& folder, const QString& name) : _folder(folder) {
  auto* key = newKey();
  X509* ca = newCertificate(key, QStringLiteral("Test CA ") + name, -86400, 7 * 86400, 1);
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  addExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  addExtension(ca, ca, NID_subject_key_identifier, "hash");
  X509_sign(ca, key, EVP_sha256());
  _key = key;
  _certificate = ca;
  _bundlePath = QDir(folder).filePath(name + QStringLiteral("-ca.pem"));
  writePem(_bundlePath, ca, nullptr);
}

TestCertificateAuthority::~TestCertificateAuthority() {
  X509_free(static_cast<X509*>(_certificate));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(_key));
}

TestCertificateAuthority::Issued TestCertificateAuthority::issue(const QString& name, const QStringList& hostNames,
                                                                 long validFromSeconds, long validToSeconds) const {
  static long serial = 100;
  auto* ca = static_cast<X509*>(_certificate);
  EVP_PKEY* key = newKey();
  X509* certificate = newCertificate(key, hostNames.value(0), validFromSeconds, validToSeconds, ++serial);
  X509_set_issuer_name(certificate, X509_get_subject_name(ca));
  QStringList alternatives;
  for (const QString& host : hostNames) {
    alternatives << (QHostAddress(host).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + host;
  }
  addExtension(certificate, ca, NID_subject_alt_name, alternatives.join(QLatin1Char(',')).toLatin1());
  addExtension(certificate, ca, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate, ca, NID_ext_key_usage, "serverAuth");
  addExtension(certificate, ca, NID_authority_key_identifier, "keyid:always");
  X509_sign(certificate, static_cast<EVP_PKEY*>(_key), EVP_sha256());
  Issued issued{QDir(_folder).filePath(name + QStringLiteral(".pem")),
                QDir(_folder).filePath(name + QStringLiteral("-key.pem")), pinOf(key)};
  writePem(issued.certificatePath, certificate, nullptr);
  writePem(issued.keyPath, nullptr, key);
  X509_free(certificate);
  EVP_PKEY_free(key);
  return issued;
}

}  // namespace ekyc::testing
