#pragma once

#include "manual_clock.h"
#include "app/notifier_registry.h"
#include "flow_fixture.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_four_replies.h"
#include "scroll_into_view.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>

#include <functional>
#include <vector>

namespace ekyc::testing {

inline Json card(const char* type, const char* title, const char* image) {
  return {{"descriptionNew", Json::array({{{"content", Json::array({"Miễn phí phát hành"})}, {"title", "Ưu đãi"}}})},
          {"cardType", type},
          {"title", title},
          {"urlImg", image}};
}

inline Json cards(int count) {
  const Json all = Json::array({card("DEBIT_NAPAS", "Thẻ Napas", "debit_napas.png"),
                                card("DEBIT_VISA", "Thẻ Visa", "debit_visa.png"),
                                card("DEBIT_MASTER", "Thẻ Mastercard", "debit_master_platinum.png")});
  Json offered = Json::array();
  for (int i = 0; i < count; ++i) offered.push_back(all[static_cast<size_t>(i)]);
  return offered;
}

// The lead as step 4.2 reads it, with a branch chosen earlier and no referrer.
inline Json lead42Screen(const Json& overrides = Json::object()) {
  Json data = {{"id", "7"},
               {"type", "NORMAL"},
               {"phone", "0912345678"},
               {"email", "an.nguyen@example.vn"},
               {"residentialAddress", "Số 12 Liễu Giai"},
               {"residentialWard", "Phường Liễu Giai"},
               {"residentialWardCode", "00008"},
               {"residentialDistrict", "Quận Ba Đình"},
               {"residentialDistrictCode", "001"},
               {"residentialProvince", "Thành phố Hà Nội"},
               {"residentialProvinceCode", "01"},
               {"nameInCard", "NGUYEN VAN AN"},
               {"receiveCardBranchProvinceCode", "01"},
               {"receiveCardBranchProvince", "Thành phố Hà Nội"},
               {"receiveCardBranchDistrictCode", "001"},
               {"receiveCardBranchDistrict", "Quận Ba Đình"},
               {"receiveCardBranchCode", "HN001"},
               {"receiveCardBranchName", "Chi nhánh Ba Đình"},
               {"receiveCardBranchAddress", "54A Nguyễn Chí Thanh"},
               {"daoCode", ""},
               {"introducer", ""},
               {"isUseCurAddress", true}};
  for (const auto& [key, value] : overrides.items()) data[key] = value;
  return data;
}

// The step 4.2 screen on a scripted backend.
class ServicesTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The card pictures come from the public path, beside the scripted replies.
    QImage picture(40, 25, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.serveAside("/user-api/lead-auth/public/api/card/images", {200, png, "image/png"});
  }
  EKycStepFourNotifier& notifier() { return driver.module().notifiers().get<EKycStepFourNotifier>(); }
  FourPointTwoRequestModel& request() { return notifier().fourPointTwoRequestModel(); }

  // Opens step 4.2: the lead, both province trees, then the cards.
  void open(const Json& overrides = Json::object(), int cardCount = 1) {
    server.enqueueJson(200, envelopeWith(lead42Screen(overrides)));
    server.enqueueJson(200, provinceReply());
    server.enqueueJson(200, provinceReply());
    server.enqueueJson(200, envelopeWith({{"cards", cards(cardCount)}}));
    driver.navigator().pushNamed(QStringLiteral("EKycStepFourPointTwo"));
    ASSERT_TRUE(driver.waitFor([&] {
      return notifier().isLoadedFourPointTwo() && notifier().cards().size() == static_cast<size_t>(cardCount) &&
             !driver.find(QStringLiteral("stepFourTwo.loader"));
    }));
    driver.pump(50);
  }
  bool tap(const QString& name) {
    testing::scrollIntoView(driver, name);
    return driver.tap(name);
  }
  bool shown(const QString& name) {
    QQuickItem* item = driver.find(name);
    return item && item->isVisible();
  }
  QString text(const QString& name) { return driver.property(name, "text").toString(); }
};

}  // namespace ekyc::testing
