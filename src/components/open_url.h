#pragma once

#include <QString>
#include <QUrl>

namespace ekyc {

// Opens the address outside the module when the phone can; otherwise shows the given
// message as a plain toast. True when it was opened.
bool openUrlOrShowToast(const QUrl& url, const QString& failureMessage);

}  // namespace ekyc
