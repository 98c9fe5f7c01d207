#include "log_masking.h"

#include "api_helper.h"

#include <QRegularExpression>

namespace ekyc {

const QStringList& secretMembers() {
  static const QStringList members{QStringLiteral("jwt"), QStringLiteral("otp"), QStringLiteral("sessionToConfirmed"),
                                   QStringLiteral("answerQuestion")};
  return members;
}

QString maskSecrets(const QString& line) {
  // A secret member, with a text value (escapes included) or any bare value.
  static const QRegularExpression secretMember(
      QStringLiteral(R"re(("(?:%1)"\s*:\s*)(?:"(?:[^"\\]|\\.)*"|[^\s,}\]]+))re").arg(secretMembers().join(u'|')),
      QRegularExpression::CaseInsensitiveOption);
  QString masked = line;
  masked.replace(secretMember, QStringLiteral(R"(\1"***")"));
  const QString token = ApiHelper::getJWT();
  if (!token.isEmpty()) masked.replace(token, QStringLiteral("***"));
  return masked;
}

}  // namespace ekyc
