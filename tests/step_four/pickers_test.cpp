#include "app/navigation/navigator.h"
#include "province_fixture.h"
#include "step_four/components/choose_address/ekyc_choose_address_state.h"
#include "step_four/components/choose_address/ekyc_choose_branch_state.h"
#include "step_four/components/choose_address/ekyc_searchable_list_screen.h"
#include "step_four/components/choose_address/vietnamese_diacritics.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

const QString kUnchosen = QString::fromUtf8(PickerBlock::kUnchosen);

struct StripCase {
  const char* text;
  const char* stripped;
};

TEST(VietnameseDiacritics, EveryListedGroupGoesToItsBaseLetterAndNothingElseChanges) {
  const StripCase cases[] = {
      {"Thành phố Hà Nội", "Thanh pho Ha Noi"},
      {"ĐẮK LẮK, Đà Nẵng", "DAK LAK, Da Nang"},
      {"ạảãâầấậẩẫăằắặẳẵ", "aaaaaaaaaaaaaaa"},
      {"ÈÉẸẺẼÊỀẾỆỂỄ èéẹẻẽêềếệểễ", "EEEEEEEEEEE eeeeeeeeeee"},
      {"ơờớợởỡ ƠỜỚỢỞỠ ồốộổỗ", "oooooo OOOOOO ooooo"},
      {"ưừứựửữ ƯỪỨỰỬỮ ùúụủũ", "uuuuuu UUUUUU uuuuu"},
      {"ìíịỉĩ ÌÍỊỈĨ ỳýỵỷỹ ỲÝỴỶỸ", "iiiii IIIII yyyyy YYYYY"},
      // Letters written with separate combining marks stay as they are.
      {"Quay la\xcc\xa3i", "Quay la\xcc\xa3i"},
      // Outside the listed groups: kept.
      {"Ça ñ ü 12-3", "Ça ñ ü 12-3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(removeVietnameseDiacritics(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
  }
}

TEST(SearchableList, AQueryMatchesTheSearchKeyTheNameOrTheCode) {
  const SearchableRows provinces = provinceRows(testing::provinceTree());
  ASSERT_EQ(provinces.size(), 3u);
  EXPECT_EQ(provinces[0].searchKey, QStringLiteral("Thanh pho Ha Noi"));
  const auto names = [&](const char* query) {
    QStringList found;
    for (const auto& row : filterSearchableRows(provinces, QString::fromUtf8(query))) found << row.code;
    return found;
  };
  EXPECT_EQ(names("nội"), QStringList{"01"}) << "through the name";
  EXPECT_EQ(names("noi"), QStringList{"01"}) << "through the search key";
  EXPECT_EQ(names("HA NOI"), QStringList{"01"}) << "without regard to case";
  EXPECT_EQ(names("79"), QStringList{"79"}) << "through the code";
  EXPECT_EQ(names("thành phố"), (QStringList{"01", "79", "48"})) << "in the tree's order";
  EXPECT_EQ(names(""), (QStringList{"01", "79", "48"}));
  EXPECT_TRUE(names("hue").isEmpty());
}

// An address or branch block on a bare root stack; the chooser it opens is answered by hand.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Route screen;
    screen.name = QStringLiteral("screen");
    navigator.setRoot(std::move(screen));
  }
  EKycSearchableListState* chooser() { return qobject_cast<EKycSearchableListState*>(navigator.topScreenState()); }
  // The chooser's result reaches its block from the event loop.
  static void settle() { QCoreApplication::processEvents(); }
  QStringList shownNames() { return chooser() ? chooser()->names() : QStringList{}; }
  // Opens a level, picks the row with this name, and checks that the chooser closed.
  template <class Open>
  void pick(Open open, const char* name) {
    auto task = open();
    ASSERT_TRUE(chooser());
    const int row = static_cast<int>(chooser()->names().indexOf(QString::fromUtf8(name)));
    ASSERT_GE(row, 0) << name << " is not listed: " << chooser()->names().join(", ").toStdString();
    chooser()->choose(row);
    EXPECT_FALSE(chooser());
    settle();
  }

  Navigator navigator;
  std::vector<QString> calls;
};

TEST_F(PickerTest, TheAddressBlockOpensWithTheGivenChoiceAndRebuildsLowerLevels) {
  EKycChooseAddress parameters;
  parameters.provinces = testing::provinceTree();
  parameters.provinceCode = QStringLiteral("01");
  parameters.onProvinceSelected = [&](const EKycSearchableListModel& item) { calls.push_back("province " + item.code); };
  parameters.onDistrictSelected = [&](const EKycSearchableListModel& item) { calls.push_back("district " + item.code); };
  parameters.onWardSelected = [&](const EKycSearchableListModel& item) { calls.push_back("ward " + item.code); };
  EKycChooseAddressState block(navigator, parameters);
  EXPECT_EQ(block.provinceText(), QStringLiteral("Thành phố Hà Nội"));
  EXPECT_EQ(block.districtText(), kUnchosen);
  EXPECT_EQ(block.wardText(), kUnchosen);

  // The district list is built from the given province when first needed.
  pick([&] { return block.openDistrict(); }, "Quận Ba Đình");
  pick([&] { return block.openWard(); }, "Phường Liễu Giai");
  EXPECT_EQ(block.wardText(), QStringLiteral("Phường Liễu Giai"));

  // A new province empties the ward list: the ward chooser before a district is empty.
  pick([&] { return block.openProvince(); }, "Thành phố Hồ Chí Minh");
  EXPECT_EQ(block.districtText(), kUnchosen);
  EXPECT_EQ(block.wardText(), kUnchosen);
  auto wards = block.openWard();
  EXPECT_TRUE(shownNames().isEmpty());
  chooser()->back();
  settle();
  EXPECT_EQ(calls, (std::vector<QString>{"district 001", "ward 00008", "province 79"}));
}

TEST_F(PickerTest, LeavingAChooserWithQuayLaiKeepsTheChoiceAndCallsNothing) {
  EKycChooseAddress parameters;
  parameters.provinces = testing::provinceTree();
  parameters.provinceCode = QStringLiteral("01");
  parameters.districtCode = QStringLiteral("005");
  parameters.wardCode = QStringLiteral("00166");
  parameters.onProvinceSelected = [&](const EKycSearchableListModel&) { calls.push_back("province"); };
  EKycChooseAddressState block(navigator, parameters);
  EXPECT_EQ(block.districtText(), QStringLiteral("Quận Cầu Giấy"));
  EXPECT_EQ(block.wardText(), QStringLiteral("Phường Dịch Vọng"));

  auto task = block.openProvince();
  ASSERT_TRUE(chooser());
  chooser()->search(QStringLiteral("chi minh"));
  EXPECT_EQ(shownNames(), QStringList{"Thành phố Hồ Chí Minh"});
  chooser()->back();
  settle();
  EXPECT_FALSE(chooser());
  EXPECT_EQ(block.provinceText(), QStringLiteral("Thành phố Hà Nội"));
  EXPECT_EQ(block.provinceCode(), QStringLiteral("01"));
  EXPECT_EQ(block.districtText(), QStringLiteral("Quận Cầu Giấy"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PickerTest, TheBranchBlockNarrowsToTheDistrictAndTakesAddressesFromTheProvinceList) {
  struct Chosen {
    QString code, address, name;
  };
  std::vector<Chosen> branches;
  EKycChooseBranch parameters;
  parameters.provinces = testing::provinceTree();
  parameters.onBranchSelected = [&](const EKycSearchableListModel& item, const QString& address, const QString& name) {
    branches.push_back({item.code, address, name});
  };
  EKycChooseBranchState block(navigator, parameters);

  pick([&] { return block.openProvince(); }, "Thành phố Hà Nội");
  EXPECT_EQ(block.branchList().size(), 2u) << "the province's own list";
  pick([&] { return block.openBranch(); }, "Hội sở Hà Nội");
  EXPECT_EQ(block.shownAddress(), QStringLiteral("198 Trần Quang Khải"));

  // A district's branches replace the province-wide list.
  pick([&] { return block.openDistrict(); }, "Quận Cầu Giấy");
  EXPECT_EQ(block.shownAddress(), QString());
  EXPECT_EQ(block.branchText(), kUnchosen);
  auto listing = block.openBranch();
  EXPECT_EQ(shownNames(), QStringList{"Chi nhánh Cầu Giấy"});
  // Listed under the district only: chosen without an address, which then stays hidden.
  chooser()->choose(0);
  settle();
  EXPECT_EQ(block.branchText(), QStringLiteral("Chi nhánh Cầu Giấy"));
  EXPECT_EQ(block.shownAddress(), QString());
  ASSERT_EQ(branches.size(), 2u);
  EXPECT_EQ(branches[0].address, QStringLiteral("198 Trần Quang Khải"));
  EXPECT_EQ(branches[1].code, QStringLiteral("HN005"));
  EXPECT_EQ(branches[1].address, QString());
  EXPECT_EQ(branches[1].name, QStringLiteral("Chi nhánh Cầu Giấy"));
}

TEST_F(PickerTest, TheBranchBlockFindsAStoredBranchInAProvinceList) {
  EKycChooseBranch parameters;
  parameters.provinces = testing::provinceTree();
  parameters.provinceCode = QStringLiteral("79");
  parameters.districtCode = QStringLiteral("760");
  parameters.branchCode = QStringLiteral("HCM001");
  const EKycChooseBranchState block(navigator, parameters);
  EXPECT_EQ(block.provinceText(), QStringLiteral("Thành phố Hồ Chí Minh"));
  EXPECT_EQ(block.districtText(), QStringLiteral("Quận 1"));
  EXPECT_EQ(block.branchText(), QStringLiteral("Chi nhánh Sài Gòn"));
  EXPECT_EQ(block.shownAddress(), QStringLiteral("2 Ngô Đức Kế"));
}

TEST_F(PickerTest, OneChooserAtATime) {
  EKycChooseAddress parameters;
  parameters.provinces = testing::provinceTree();
  EKycChooseAddressState block(navigator, parameters);
  auto first = block.openProvince();
  auto second = block.openProvince();
  EXPECT_EQ(navigator.depth(), 2);
  chooser()->back();
  settle();
}

}  // namespace
}  // namespace ekyc
