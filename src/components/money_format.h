#pragma once

#include <QString>

#include <optional>

namespace ekyc {

// An amount as the screens show it: the text read as a decimal number, written with the
// en_US number pattern (up to `maxFractionDigits` fraction digits), then every "," and "."
// replaced by a blank: "1500000" → "1 500 000". None when the text is not a decimal number.
std::optional<QString> groupedAmount(const QString& text, int maxFractionDigits = 3);

// The grouped amount followed by a blank and the currency ("1 500 000 VND"); a text that is
// not a decimal number is shown as received, followed by the currency all the same.
QString moneyText(const QString& text, const QString& currency = QStringLiteral("VND"), int maxFractionDigits = 3);

}  // namespace ekyc
