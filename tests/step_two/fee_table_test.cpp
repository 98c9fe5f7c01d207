#include "flow_fixture.h"
#include "step_two/fee_detail_modal_notifier.h"

#include <QColor>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

class FeeTableTest : public testing::FlowTest {
 protected:
  void openFromStepTwo() {
    driver.tap(QStringLiteral("stepTwo.feeDetails"));
    ASSERT_TRUE(driver.waitForItem(QStringLiteral("feeDetail.row3")));
    ASSERT_EQ(driver.navigator().topName(), QStringLiteral("FeeDetailModal"));
    // A translucent layer: step 2 stays on screen beneath it.
    EXPECT_TRUE(driver.find(QStringLiteral("stepTwo.feeDetails")));
    EXPECT_EQ(driver.property(QStringLiteral("FeeDetailModal"), "color").value<QColor>().alpha(), 0xB3);
  }
  QString text(const QString& objectName) { return driver.property(objectName, "text").toString(); }
};

TEST_F(FeeTableTest, FourPackagesInTheirFixedOrderHoweverOftenItOpens) {
  driver.navigator().pushNamed(QStringLiteral("EKycStepTwo"), {{QStringLiteral("lastStep"), QString()}});
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("stepTwo.feeDetails")));
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    openFromStepTwo();
    const auto& rows = driver.module().notifiers().get<FeeDetailModalNotifier>().lstFeeDetailModel();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].toJson().dump(),
              R"({"index":2,"packageName":"","packageNameDescription":"10- 12 ký tự","fee":"0-180 triệu",)"
              R"("feeOrigional":"","example":"Miễn phí số điện thoại\n0908080866\n28282828282\n996666666688"})");
    const char* packages[] = {"7-9 ký tự", "10- 12 ký tự", "13-15 ký tự", "3- 6 ký tự"};
    const char* fees[] = {"12-300 triệu", "0-180 triệu", "0-120 triệu", "50-300 tr"};
    for (int row = 0; row < 4; ++row) {
      const QString name = QStringLiteral("feeDetail.row%1").arg(row);
      EXPECT_EQ(text(name + QStringLiteral(".package")), QString::fromUtf8(packages[row]));
      EXPECT_EQ(text(name + QStringLiteral(".fee")), QString::fromUtf8(fees[row]));
      // Odd indexes (1, 3) on white, even ones on grey.
      const QColor background = driver.property(name, "color").value<QColor>();
      EXPECT_EQ(background == QColor(Qt::white), row % 2 == 0) << row;
    }
    EXPECT_EQ(driver.find(QStringLiteral("feeDetail.row0.examples"))->childItems().size(), 5)
        << "four example lines and their repeater";
    driver.tap(QStringLiteral("feeDetail.close"));
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("EKycStepTwo"); }));
  }
}

}  // namespace
}  // namespace ekyc
