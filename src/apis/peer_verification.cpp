#include "peer_verification.h"

#include <QFile>
#include <QHostAddress>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace ekyc {
namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using ContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

void freeChain(STACK_OF(X509) * chain) { sk_X509_pop_free(chain, X509_free); }
using ChainPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeChain>>;

X509Ptr fromDer(const QByteArray& der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
  return X509Ptr(d2i_X509(nullptr, &bytes, der.size()));
}

QString leafPin(X509* leaf) {
  unsigned char* der = nullptr;
  const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(leaf), &der);
  if (length <= 0) return {};
  const QByteArray spki(reinterpret_cast<const char*>(der), length);
  OPENSSL_free(der);
  return publicKeyPin(spki);
}

}  // namespace

std::optional<QString> verifyServerChain(const QList<QByteArray>& chainDer, const QString& host,
                                         const TransportSecurity& security) {
  if (chainDer.isEmpty()) return QStringLiteral("the server showed no certificate");
  const X509Ptr leaf = fromDer(chainDer.front());
  if (!leaf) return QStringLiteral("the server's certificate cannot be read");
  ChainPtr untrusted(sk_X509_new_null());
  for (qsizetype i = 1; i < chainDer.size(); ++i) {
    if (X509* certificate = fromDer(chainDer[i]).release()) sk_X509_push(untrusted.get(), certificate);
  }

  StorePtr store(X509_STORE_new());
  const bool loaded = security.caBundlePath.isEmpty()
                          ? X509_STORE_set_default_paths(store.get()) == 1
                          : X509_STORE_load_file(store.get(), QFile::encodeName(security.caBundlePath).constData()) == 1;
  if (!loaded) return QStringLiteral("cannot read the trusted authorities ") + security.caBundlePath;

  ContextPtr context(X509_STORE_CTX_new());
  X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), untrusted.get());
  X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  const QByteArray hostBytes = host.toUtf8();
  if (!QHostAddress(host).isNull()) {
    X509_VERIFY_PARAM_set1_ip_asc(param, hostBytes.constData());
  } else {
    X509_VERIFY_PARAM_set1_host(param, hostBytes.constData(), static_cast<size_t>(hostBytes.size()));
  }
  if (X509_verify_cert(context.get()) != 1) {
    return QStringLiteral("certificate refused: ") +
           QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get())));
  }
  if (!pinAccepts(security.pinnedPublicKeys, leafPin(leaf.get()))) {
    return QStringLiteral("the server's public key is not one of the pinned keys");
  }
  return std::nullopt;
}

}  // namespace ekyc
