#pragma once

#include <QString>
#include <QStringList>

namespace ekyc {

// JSON members whose values never reach the log: the token, the OTP, the OTP session and
// the virtual card's security answer.
const QStringList& secretMembers();

// The line with every secret replaced by "***": the value of any secret member of JSON
// text in it, and the stored bearer token wherever it appears (an address too).
QString maskSecrets(const QString& line);

}  // namespace ekyc
