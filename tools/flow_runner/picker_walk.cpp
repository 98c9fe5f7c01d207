#include "picker_walk.h"

#include "scroll_into_view.h"

#include <QQuickItem>

namespace ekyc::flow {
namespace {

bool onTop(testing::UiDriver& driver, const QString& name, int timeoutMs) {
  return driver.waitFor([&] { return driver.navigator().topName() == name && driver.find(name); }, timeoutMs);
}

}  // namespace

void clearTextField(testing::UiDriver& driver, const QString& field) {
  QQuickItem* item = driver.find(field);
  if (!item) return;
  driver.tapItem(item);
  item = driver.find(field);
  if (!item) return;
  item->forceActiveFocus();
  driver.pressKey(Qt::Key_End);
  for (qsizetype n = item->property("text").toString().size(); n > 0; --n) driver.pressKey(Qt::Key_Backspace);
}

QString PickerWalk::choose(const QString& row, const QString& name) const {
  testing::scrollIntoView(driver, row);
  driver.tap(row + QStringLiteral(".box"));
  if (!onTop(driver, QStringLiteral("EKycSearchableList"), timeoutMs)) return QStringLiteral("the chooser of %1 did not open").arg(row);
  driver.pump(100);
  // The list shows only the rows in view: the search brings the wanted one up.
  driver.type(QStringLiteral("searchableList.search"), name);
  driver.pump(100);
  for (int index = 0; QQuickItem* text = driver.find(QStringLiteral("searchableList.rowText%1").arg(index)); ++index) {
    if (text->property("text").toString() == name) {
      driver.tapItem(driver.find(QStringLiteral("searchableList.row%1").arg(index)));
      if (!onTop(driver, screen, timeoutMs)) return QStringLiteral("the chooser of %1 did not close").arg(row);
      driver.pump(50);
      return {};
    }
  }
  driver.tap(QStringLiteral("searchableList.back"));
  onTop(driver, screen, timeoutMs);
  return QStringLiteral("the chooser of %1 did not list \"%2\"").arg(row, name);
}

QString PickerWalk::address(const QString& prefix, const std::vector<ProvinceInfos>& tree, const AddressAnswer& answer) const {
  QString replaced;
  const auto noteIfReplaced = [&] {
    if (!replaced.isEmpty() && note) note(replaced);
    replaced.clear();
  };
  const auto province = pickOffered(provincesOf(tree), answer.province, prefix + QStringLiteral(".province"), &replaced);
  noteIfReplaced();
  if (!province) return QStringLiteral("the backend offers no province for ") + prefix;
  if (QString failure = choose(prefix + QStringLiteral(".province"), province->name); !failure.isEmpty()) return failure;
  const ProvinceInfos* provinceInfo = provinceByCode(tree, province->code);
  const auto district = pickOffered(districtsOf(*provinceInfo), answer.district, prefix + QStringLiteral(".district"), &replaced);
  noteIfReplaced();
  if (!district) return QStringLiteral("the backend offers no district in %1 for %2").arg(province->name, prefix);
  if (QString failure = choose(prefix + QStringLiteral(".district"), district->name); !failure.isEmpty()) return failure;
  const DistrictsInfos* districtInfo = districtByCode(*provinceInfo, district->code);
  const auto ward = pickOffered(wardsOf(*districtInfo), answer.ward, prefix + QStringLiteral(".ward"), &replaced);
  noteIfReplaced();
  if (!ward) return QStringLiteral("the backend offers no ward in %1 for %2").arg(district->name, prefix);
  if (QString failure = choose(prefix + QStringLiteral(".ward"), ward->name); !failure.isEmpty()) return failure;
  if (!answer.street.isEmpty()) {
    const QString field = prefix + QStringLiteral(".detail");
    testing::scrollIntoView(driver, field);
    if (driver.property(field, "text").toString() != answer.street) {
      clear(field);
      driver.type(field, answer.street);
    }
    driver.tapOutside();
    driver.pump(50);
  }
  return {};
}

QString PickerWalk::branch(const QString& prefix, const std::vector<ProvinceInfos>& tree, const BranchAnswer& answer) const {
  QString replaced;
  const auto noteIfReplaced = [&] {
    if (!replaced.isEmpty() && note) note(replaced);
    replaced.clear();
  };
  // Only provinces and districts that list a branch lead anywhere.
  std::vector<Offered> provinces;
  for (const ProvinceInfos& province : tree) {
    for (const DistrictsInfos& district : province.districtsInfos) {
      if (!district.branchInfos.empty()) {
        provinces.push_back({province.provinceName, province.provinceCode});
        break;
      }
    }
  }
  const auto province = pickOffered(provinces, answer.province, prefix + QStringLiteral(".province"), &replaced);
  noteIfReplaced();
  if (!province) return QStringLiteral("the backend offers no branch for ") + prefix;
  if (QString failure = choose(prefix + QStringLiteral(".province"), province->name); !failure.isEmpty()) return failure;
  const ProvinceInfos* provinceInfo = provinceByCode(tree, province->code);
  std::vector<Offered> districts;
  for (const DistrictsInfos& district : provinceInfo->districtsInfos) {
    if (!district.branchInfos.empty()) districts.push_back({district.districtName, district.districtCode});
  }
  const auto district = pickOffered(districts, answer.district, prefix + QStringLiteral(".district"), &replaced);
  noteIfReplaced();
  if (QString failure = choose(prefix + QStringLiteral(".district"), district->name); !failure.isEmpty()) return failure;
  const DistrictsInfos* districtInfo = districtByCode(*provinceInfo, district->code);
  const auto branch = pickOffered(branchesOf(*districtInfo), answer.branch, prefix + QStringLiteral(".branch"), &replaced);
  noteIfReplaced();
  return choose(prefix + QStringLiteral(".branch"), branch->name);
}

}  // namespace ekyc::flow
