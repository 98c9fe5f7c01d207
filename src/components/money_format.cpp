#include "money_format.h"

#include <QLocale>

#include <cmath>

namespace ekyc {

std::optional<QString> groupedAmount(const QString& text, int maxFractionDigits) {
  bool ok = false;
  const double value = text.toDouble(&ok);  // C notation, no group separators
  if (!ok || !std::isfinite(value)) return std::nullopt;
  // The pattern's "up to N fraction digits": round to N, then write the shortest form, so
  // trailing zeros and a bare decimal point never show.
  const double scale = std::pow(10.0, maxFractionDigits);
  const double rounded = std::round(value * scale) / scale;
  const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
  QString shown = usEnglish.toString(rounded == 0 ? 0.0 : rounded, 'f', QLocale::FloatingPointShortest);
  shown.replace(usEnglish.groupSeparator(), QStringLiteral(" "));
  shown.replace(usEnglish.decimalPoint(), QStringLiteral(" "));
  return shown;
}

QString moneyText(const QString& text, const QString& currency, int maxFractionDigits) {
  return groupedAmount(text, maxFractionDigits).value_or(text) + QLatin1Char(' ') + currency;
}

}  // namespace ekyc
