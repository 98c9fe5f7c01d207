#include "log_masking.h"

#include "api_helper.h"

#include <QRegularExpression>

namespace ekyc {

QString maskSecrets(const QString& line) {
  // A JSON member named jwt or otp, with a text value (escapes included) or any bare value.
  static const QRegularExpression secretMember(
      QStringLiteral(R"re(("(?:jwt|otp)"\s*:\s*)(?:"(?:[^"\\]|\\.)*"|[^\s,}\]]+))re"),
      QRegularExpression::CaseInsensitiveOption);
  QString masked = line;
  masked.replace(secretMember, QStringLiteral(R"(\1"***")"));
  const QString token = ApiHelper::getJWT();
  if (!token.isEmpty()) masked.replace(token, QStringLiteral("***"));
  return masked;
}

}  // namespace ekyc
