#include "components/money_format.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

struct AmountCase {
  const char* text;
  int maxFractionDigits;
  std::optional<QString> grouped;
};

TEST(MoneyFormatTest, GroupsDigitsByThreeWithBlanksThroughTheUsPattern) {
  const AmountCase cases[] = {
      {"1500000", 3, QStringLiteral("1 500 000")},
      {"0", 3, QStringLiteral("0")},
      {"999", 3, QStringLiteral("999")},
      {"300000000", 3, QStringLiteral("300 000 000")},
      // Up to three fraction digits, their point a blank too; no trailing zeros.
      {"1234.5678", 3, QStringLiteral("1 234 568")},
      {"12.50", 3, QStringLiteral("12 5")},
      {"15000.000", 3, QStringLiteral("15 000")},
      {"-50000", 3, QStringLiteral("-50 000")},
      // The pattern without decimals rounds to whole units.
      {"1500000.6", 0, QStringLiteral("1 500 001")},
      {"abc", 3, std::nullopt},
      {"", 3, std::nullopt},
      {"1,500", 3, std::nullopt},
      {"inf", 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(groupedAmount(QString::fromLatin1(c.text), c.maxFractionDigits), c.grouped);
  }
}

TEST(MoneyFormatTest, AFeeThatIsNotANumberIsShownAsReceived) {
  EXPECT_EQ(moneyText(QStringLiteral("50000")), QStringLiteral("50 000 VND"));
  EXPECT_EQ(moneyText(QStringLiteral("liên hệ")), QStringLiteral("liên hệ VND"));
  EXPECT_EQ(moneyText(QStringLiteral("1500000"), QStringLiteral("USD"), 0), QStringLiteral("1 500 000 USD"));
}

}  // namespace
}  // namespace ekyc
