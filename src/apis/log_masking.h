#pragma once

#include <QString>

namespace ekyc {

// The line with every secret replaced by "***": the value of any "jwt" or "otp" member
// of JSON text in it, and the stored bearer token wherever it appears (an address too).
QString maskSecrets(const QString& line);

}  // namespace ekyc
