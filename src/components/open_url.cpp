/*
 * Tries the shared opener; a missing opener, an address it cannot open and a failed attempt all
 * end in the same toast.
 */
#include "open_url.h"

#include "../app/platform/url_opener.h"
#include "toast_helper.h"

namespace ekyc {

bool openUrlOrShowToast(const QUrl& url, const QString& failureMessage) {
  UrlOpener* opener = UrlOpener::shared();
  if (opener && opener->canOpen(url) && opener->open(url)) return true;
  ToastHelper::show(failureMessage);
  return false;
}

}  // namespace ekyc
