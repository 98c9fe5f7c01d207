#include "province_fixture.h"
#include "step_four/components/choose_address/ekyc_choose_branch_state.h"
#include "step_four/components/ekyc_checked_button_model.h"
#include "ui_driver.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

TEST(BranchView, RowsErrorLineAndTheAddressShownOnlyWhileKnown) {
  testing::UiDriver driver;
  ASSERT_TRUE(driver.start());
  std::vector<QString> chosen;
  EKycChooseBranch parameters;
  parameters.provinces = testing::provinceTree();
  parameters.provinceCode = QStringLiteral("01");
  parameters.onBranchSelected = [&](const EKycSearchableListModel& item, const QString& address, const QString&) {
    chosen.push_back(item.code + QLatin1Char(' ') + address);
  };
  Route route;
  route.name = QStringLiteral("BranchHarness");
  route.source = QUrl::fromLocalFile(QStringLiteral(EKYC_TEST_QML_DIR "/BranchHarness.qml"));
  route.screenState = new EKycChooseBranchState(driver.navigator(), parameters);
  route.properties = {{QStringLiteral("isBranchError"), true}};
  driver.navigator().push(std::move(route));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("branch.branch.box")));

  EXPECT_EQ(driver.property(QStringLiteral("branch.province.text"), "text").toString(), QStringLiteral("Thành phố Hà Nội"));
  EXPECT_EQ(driver.property(QStringLiteral("branch.branch.error"), "text").toString(), QStringLiteral("Vui lòng nhập trường này"));
  EXPECT_FALSE(driver.find(QStringLiteral("branch.province.error")));
  EXPECT_FALSE(driver.find(QStringLiteral("branch.address")));

  driver.tap(QStringLiteral("branch.province.box"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("searchableList.row0")));
  driver.tap(QStringLiteral("searchableList.row0"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().topName() == QLatin1String("BranchHarness"); }));
  driver.pump(20);
  driver.tap(QStringLiteral("branch.branch.box"));
  ASSERT_TRUE(driver.waitForItem(QStringLiteral("searchableList.row1")));
  driver.tap(QStringLiteral("searchableList.row1"));
  ASSERT_TRUE(driver.waitFor([&] { return driver.find(QStringLiteral("branch.address")) != nullptr; }));
  EXPECT_EQ(driver.property(QStringLiteral("branch.address"), "text").toString(), QStringLiteral("54A Nguyễn Chí Thanh"));
  EXPECT_EQ(driver.property(QStringLiteral("branch.branch.text"), "text").toString(), QStringLiteral("Chi nhánh Ba Đình"));
  EXPECT_EQ(chosen, std::vector<QString>{"HN001 54A Nguyễn Chí Thanh"});
}

TEST(CheckedButtonModel, WritesIndexNameTagInThatOrder) {
  const EKycCheckedButtonModel model{0, QStringLiteral("Nam   "), QStringLiteral("0")};
  EXPECT_EQ(model.toJson().dump(), R"({"index":0,"name":"Nam   ","tag":"0"})");
}

}  // namespace
}  // namespace ekyc
