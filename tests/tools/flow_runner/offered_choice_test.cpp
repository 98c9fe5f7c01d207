#include "offered_choice.h"

#include <gtest/gtest.h>

namespace ekyc::flow {
namespace {

TEST(OfferedChoice, AnAnswerIsFoundByNameOrCodeAndOneNotOfferedTakesTheFirstWithANote) {
  const std::vector<Offered> offered{{QStringLiteral("Quận Ba Đình"), QStringLiteral("001")},
                                     {QStringLiteral("Quận 1"), QStringLiteral("760")}};
  struct Row {
    const char* answer;
    const char* taken;
    bool noted;
  };
  const std::vector<Row> table{
      {"Quận 1", "Quận 1", false},   {"760", "Quận 1", false},  {"quận 1", "Quận 1", false},
      {"", "Quận Ba Đình", false},   {"Quận 7", "Quận Ba Đình", true},
  };
  for (const Row& row : table) {
    QString note;
    const auto taken = pickOffered(offered, QString::fromUtf8(row.answer), QStringLiteral("permanent.district"), &note);
    ASSERT_TRUE(taken) << row.answer;
    EXPECT_EQ(taken->name, QString::fromUtf8(row.taken)) << row.answer;
    EXPECT_EQ(!note.isEmpty(), row.noted) << row.answer << " " << note.toStdString();
    if (row.noted) {
      EXPECT_TRUE(note.contains(QStringLiteral("\"Quận 7\" is not offered"))) << note.toStdString();
    }
  }
  EXPECT_FALSE(pickOffered({}, QStringLiteral("Quận 1"), QStringLiteral("x"), nullptr));
}

}  // namespace
}  // namespace ekyc::flow
