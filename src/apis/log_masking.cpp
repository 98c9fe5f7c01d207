#include "log_masking.h"

#include "api_helper.h"

#include <QRegularExpression>

namespace ekyc {

bool isSecretMember(const QString& name) {
  static const QStringList exact{QStringLiteral("jwt"), QStringLiteral("otp"), QStringLiteral("answerQuestion")};
  return exact.contains(name, Qt::CaseInsensitive) || name.contains(QLatin1String("session"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("token"), Qt::CaseInsensitive);
}

QString maskSecrets(const QString& line) {
  // Any member with a text value (escapes included; one cut short by the end of the line
  // runs to it) or a bare value. The name is bounded and the value's quantifiers
  // possessive, so no input makes the match backtrack.
  static const QRegularExpression member(
      QStringLiteral(R"re("([A-Za-z0-9_.\-]{1,64})"\s*+:\s*+("(?:[^"\\]|\\.)*+(?:"|\\?\z)|[^\s,}\]"]++))re"));
  QString masked;
  masked.reserve(line.size());
  qsizetype copied = 0;
  for (auto it = member.globalMatch(line); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (!isSecretMember(match.captured(1))) continue;
    masked += QStringView(line).mid(copied, match.capturedStart(2) - copied);
    masked += QLatin1String(R"("***")");
    copied = match.capturedEnd(2);
  }
  masked += QStringView(line).mid(copied);
  const QString token = ApiHelper::getJWT();
  if (!token.isEmpty()) masked.replace(token, QStringLiteral("***"));
  return masked;
}

}  // namespace ekyc
