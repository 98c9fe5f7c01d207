#include "url_opener.h"

#include "../log.h"

namespace ekyc {
namespace {
UrlOpener*& sharedSlot() {
  static UrlOpener* opener = nullptr;
  return opener;
}
}  // namespace

void UrlOpener::setShared(UrlOpener* opener) { sharedSlot() = opener; }
UrlOpener* UrlOpener::shared() { return sharedSlot(); }

bool RecordingUrlOpener::canOpen(const QUrl& url) { return _canOpen && url.isValid(); }

bool RecordingUrlOpener::open(const QUrl& url) {
  if (!canOpen(url)) return false;
  _opened << url;
  appLog(QStringLiteral("URL: opening ") + url.toString());
  return true;
}

}  // namespace ekyc
