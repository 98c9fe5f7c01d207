#pragma once

#include <QString>
#include <QStringList>

namespace ekyc {

// JSON members whose values never reach the log: the token and the OTP ("jwt", "otp"),
// the virtual card's security answer, and every member whose name speaks of a session or
// a token, whatever else it says ("sessionToConfirmed", "sessionId", "refreshToken", …).
bool isSecretMember(const QString& name);

// The line with every secret replaced by "***": the value of any secret member of JSON
// text in it, and the stored bearer token wherever it appears (an address too).
QString maskSecrets(const QString& line);

}  // namespace ekyc
