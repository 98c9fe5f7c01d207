#include "app/notifier_registry.h"
#include "components/alert_dialog.h"
#include "flow_fixture.h"
#include "run_task.h"
#include "step_four/ekyc_step_four_notifier.h"
#include "step_four_replies.h"
#include "step_one/ekyc_step_one_notifier.h"

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::enqueueLoad41;
using testing::envelopeWith;
using testing::Json;
using testing::provinceReply;
using testing::ShownToast;

Json lead42(const Json& overrides = Json::object()) {
  Json data = {{"id", "7"},
               {"phone", "0912345678"},
               {"email", "an.nguyen@example.vn"},
               {"residentialAddress", "Số 12 Liễu Giai"},
               {"residentialWardCode", "00008"},
               {"residentialDistrictCode", "001"},
               {"residentialProvinceCode", "01"},
               {"currentAddress", "45 Lê Thánh Tôn"},
               {"currentWardCode", "26737"},
               {"currentDistrictCode", "760"},
               {"currentProvinceCode", "79"},
               {"daoCode", ""},
               {"introducer", ""},
               {"isUseCurAddress", true}};
  for (const auto& [key, value] : overrides.items()) data[key] = value;
  return data;
}

class StepFourNotifierTest : public testing::FlowTest {
 protected:
  EKycStepFourNotifier& notifier() { return driver.module().notifiers().get<EKycStepFourNotifier>(); }
  ScreenContext rootContext() { return {&driver.navigator(), driver.navigator().idAt(0)}; }

  void load41(const Json& overrides = Json::object()) {
    enqueueLoad41(server, overrides);
    ASSERT_TRUE(testing::runTask(notifier().loadLeadInfo41()));
  }
  // Loads step 4.2; the referrer lookup that follows, when `lookup` says one is made, finds a name.
  void load42(const Json& overrides = Json::object(), bool lookup = true) {
    server.enqueueJson(200, envelopeWith(lead42(overrides)));
    server.enqueueJson(200, provinceReply());
    server.enqueueJson(200, provinceReply());
    if (lookup) server.enqueueJson(200, envelopeWith({{"id", 1}, {"name", "Võ Thị Hồng Nhung"}}));
    const size_t before = server.requests().size();
    ASSERT_TRUE(testing::runTask(notifier().loadLeadInfo42()));
    // The lookup runs on after the load: its answer is waited for.
    if (lookup) {
      ASSERT_TRUE(driver.waitFor([&] { return !notifier().daoName().isEmpty(); }));
    }
    driver.pump(50);
    lookups = 0;
    for (size_t i = before; i < server.requests().size(); ++i) lookups += server.requests()[i].target.contains("daoInfo");
  }
  Json lastBody() { return Json::parse(server.last().body.toStdString()); }
  // The events sent so far, each as "name key=value ...".
  QStringList events() {
    QStringList shown;
    for (const auto& call : driver.host().callsOn(QStringLiteral("event"))) {
      const Json text = Json::parse(call.argument.toString().toStdString());
      QString line = call.method;
      for (const auto& pair : text["dataArray"]) {
        for (const auto& [key, value] : pair.items()) {
          line += QStringLiteral(" %1=%2").arg(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        }
      }
      shown << line;
    }
    return shown;
  }
  // A 4.2 request that passes validation: a card delivered to the current address.
  void makeFourPointTwoValid() {
    auto& r = notifier().fourPointTwoRequestModel();
    r.userNameRegisterIxo = QStringLiteral("an.nguyen90");
    r.email = QStringLiteral("an@example.vn");
    r.isRegisterCard = true;
    r.cardRegister = QStringLiteral("DEBIT_VISA");
    r.answerQuestion = QStringLiteral("Tên trường");
    r.receiveCardBranchCode = QStringLiteral("HN001");
    notifier().setOpenPrimeCard(0);
    notifier().setOpenVirtualCard(1);
    notifier().setReceiveCardAt(0);
  }

  int lookups = 0;
};

TEST_F(StepFourNotifierTest, TheLeadsPurposeSelectsItsEntryAndTheRequestKeepsTheLeadsCode) {
  struct Case {
    const char* uses;
    int index;
  };
  for (const Case c : {Case{"CASH_FLOW", 4}, Case{"", 0}, Case{"SALARY", 1}, Case{"INTERNATIONAL_PAYMENT", 3},
                       Case{"salary", 0}}) {
    load41({{"uses", c.uses}, {"isUSCitizen", true}, {"isUseCurAddress", false}});
    EXPECT_EQ(notifier().selectedUsesIndex(), c.index) << c.uses;
    EXPECT_EQ(notifier().fourPointOneRequestModel().uses, QString::fromLatin1(c.uses)) << "kept until a pick";
    EXPECT_FALSE(notifier().fourPointOneRequestModel().isUSCitizen) << "always asked afresh";
    EXPECT_FALSE(notifier().usePermantAddressAsCurrentAddress());
    EXPECT_TRUE(notifier().isLoadedFourPointOne());
  }
}

TEST_F(StepFourNotifierTest, WithTheBoxOnTheBodyCarriesThePermanentAddressAsTheCurrentOne) {
  load41({{"gender", "1"}, {"uses", "SALARY"}});
  notifier().leadInfoResponseModel41().data.residentialAddress = QStringLiteral("Số 3 Kim Mã");  // as the screen edits it
  server.enqueueJson(200, envelopeWith(Json::object()));
  testing::runVoidTask(notifier().submitFourPointOne(rootContext()));
  const Json body = lastBody();
  EXPECT_TRUE(server.last().target.endsWith("user-api/lead-auth/private/api/additional/information"));
  EXPECT_EQ(body["residentialAddress"], "Số 3 Kim Mã");
  EXPECT_EQ(body["currentAddress"], "Số 3 Kim Mã");
  EXPECT_EQ(body["currentProvince"], "Thành phố Hà Nội");
  EXPECT_EQ(body["currentProvinceCode"], "01");
  EXPECT_EQ(body["currentDistrictCode"], "001");
  EXPECT_EQ(body["currentWard"], "Phường Liễu Giai");
  EXPECT_EQ(body["currentWardCode"], "00008");
  EXPECT_EQ(body["isUseCurAddress"], true);
  EXPECT_EQ(events(), QStringList{"REGISTER_eKYC_INFORMATION_CONFIRM gender=Female"});
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepFourPointTwo"));
  EXPECT_FALSE(notifier().isLoading());

  // With the box off the lead's current address goes as it is.
  notifier().checkUsePermantAddressAsCurrentAddress();
  server.enqueueJson(200, envelopeWith(Json::object()));
  testing::runVoidTask(notifier().submitFourPointOne(rootContext()));
  EXPECT_EQ(lastBody()["currentAddress"], "45 Lê Thánh Tôn");
  EXPECT_EQ(lastBody()["currentWardCode"], "26737");
  EXPECT_EQ(lastBody()["isUseCurAddress"], false);
  // The step 4.2 screens the submits opened finish their loads before the module goes.
  EXPECT_TRUE(driver.waitFor([&] { return notifier().isLoadedFourPointTwo(); }));
  for (size_t seen = 0; seen != server.requests().size();) {
    seen = server.requests().size();
    driver.pump(300);
  }
}

TEST_F(StepFourNotifierTest, AnIncompleteStepFourOneShowsOneToastAndSendsNothing) {
  load41({{"gender", "0"}, {"residentialWardCode", ""}});
  const size_t before = server.requests().size();
  testing::runVoidTask(notifier().submitFourPointOne(rootContext()));
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_FALSE(notifier().errorGender()) << "no per-field error for a missing ward";
  EXPECT_EQ(toasts, (std::vector<ShownToast>{{QString::fromUtf8(EKycStepFourNotifier::kIncompleteMessage), true}}));
}

TEST_F(StepFourNotifierTest, ASubmitThatFailsOutrightReleasesTheButton) {
  load41({{"gender", "0"}});
  for (const testing::ScriptedReply& reply : {testing::ScriptedReply{500, "{}"}, testing::ScriptedReply{200, "not json"}}) {
    server.enqueue(reply);
    testing::runVoidTask(notifier().submitFourPointOne(rootContext()));
    EXPECT_FALSE(notifier().isLoading());
    EXPECT_FALSE(driver.navigator().routeNames().contains(QStringLiteral("EKycStepFourPointTwo")));
  }
  EXPECT_TRUE(events().isEmpty());
}

TEST_F(StepFourNotifierTest, TheReferrer19655StandsForTheIntroducer) {
  struct Case {
    const char* daoCode;
    const char* introducer;
    const char* shown;
    int lookups;
  };
  for (const Case c : {Case{"19655", "5678", "5678", 1}, Case{"19655", "", "", 0}, Case{"1234", "9999", "1234", 1}}) {
    load42({{"daoCode", c.daoCode}, {"introducer", c.introducer}}, c.lookups > 0);
    EXPECT_EQ(notifier().daoNumber(), QString::fromLatin1(c.shown)) << c.daoCode << "/" << c.introducer;
    EXPECT_EQ(notifier().fourPointTwoRequestModel().daoCode, QString::fromLatin1(c.shown));
    EXPECT_EQ(lookups, c.lookups) << c.daoCode << "/" << c.introducer;
    if (c.lookups) {
      EXPECT_TRUE(server.last().target.endsWith(QByteArray("daoInfo?daoNumber=") + c.shown));
      EXPECT_EQ(notifier().daoName(), QStringLiteral("Võ Thị Hồng Nhung"));
    }
  }
}

TEST_F(StepFourNotifierTest, OnlyCodesOfFourToSixCharactersAreLookedUpButEveryCodeIsSent) {
  load42({}, false);
  struct Case {
    const char* code;
    bool lookedUp;
  };
  for (const Case c : {Case{"123", false}, Case{"12345", true}, Case{"1234567", false}}) {
    const size_t before = server.requests().size();
    if (c.lookedUp) server.enqueueJson(200, envelopeWith({{"id", 0}, {"name", ""}}));
    notifier().setDaoNumber(QString::fromLatin1(c.code));
    testing::runVoidTask(notifier().getDAO());
    EXPECT_EQ(server.requests().size() - before, c.lookedUp ? 1u : 0u) << c.code;
    EXPECT_EQ(notifier().fourPointTwoRequestModel().daoCode, QString::fromLatin1(c.code));
    EXPECT_EQ(notifier().errorDao(), c.lookedUp ? QString::fromUtf8(EKycStepFourNotifier::kDaoUnknown) : QString())
        << c.code;
    EXPECT_TRUE(notifier().daoName().isEmpty());
  }
  // A failed lookup leaves the request's code as it was.
  server.enqueue({500, "{}"});
  notifier().setDaoNumber(QStringLiteral("4321"));
  testing::runVoidTask(notifier().getDAO());
  EXPECT_EQ(notifier().fourPointTwoRequestModel().daoCode, QStringLiteral("1234567"));
  EXPECT_TRUE(notifier().errorDao().isEmpty());
}

TEST_F(StepFourNotifierTest, TheLookupCopiesTheNumberAsItStandsWhenItsAnswerComes) {
  load42({}, false);
  server.enqueueJson(200, envelopeWith({{"id", 1}, {"name", "Võ Thị Hồng Nhung"}}));
  notifier().setDaoNumber(QStringLiteral("1234"));
  auto lookup = notifier().getDAO();
  notifier().setDaoNumber(QStringLiteral("12345"));  // typed on while the lookup runs
  testing::runVoidTask(std::move(lookup));
  EXPECT_TRUE(server.last().target.endsWith("daoInfo?daoNumber=1234"));
  EXPECT_EQ(notifier().fourPointTwoRequestModel().daoCode, QStringLiteral("12345"));
}

// Typed, then "Tiếp tục" at once: the debounced lookup has not run, the submit runs it first.
TEST_F(StepFourNotifierTest, AReferrerTypedAndSubmittedAtOnceIsLookedUpAndSent) {
  load42({}, false);
  makeFourPointTwoValid();
  notifier().setDaoNumber(QStringLiteral("12345"));
  server.enqueueJson(200, envelopeWith({{"id", 1}, {"name", "Võ Thị Hồng Nhung"}}));
  server.enqueueJson(200, envelopeWith(Json::object()));
  const size_t before = server.requests().size();
  testing::runVoidTask(notifier().submitFourPointTwo(rootContext()));
  ASSERT_EQ(server.requests().size(), before + 2);
  EXPECT_TRUE(server.requests()[before].target.endsWith("daoInfo?daoNumber=12345"));
  EXPECT_EQ(lastBody()["daoCode"], "12345");
  EXPECT_EQ(notifier().daoName(), QStringLiteral("Võ Thị Hồng Nhung"));
  // Its lookup failing in transit, the code on screen is still the one sent.
  driver.navigator().popUntilFirst();
  notifier().setDaoNumber(QStringLiteral("5678"));
  server.enqueue({.dropConnection = true});
  server.enqueueJson(200, envelopeWith(Json::object()));
  testing::runVoidTask(notifier().submitFourPointTwo(rootContext()));
  EXPECT_EQ(lastBody()["daoCode"], "5678");
  EXPECT_FALSE(notifier().isLoading());
}

TEST_F(StepFourNotifierTest, TheLeadDecidesTheUserNameAndTheCardAnswers) {
  load42({{"isXRMUserNamelExist", false}, {"userNameRegisterIxo", "stored.name"}, {"isRegisterCard", true}}, false);
  EXPECT_EQ(notifier().fourPointTwoRequestModel().userNameRegisterIxo, QStringLiteral("0912345678"));
  EXPECT_FALSE(notifier().shouldEnableUserNameRegisterIxo());
  EXPECT_EQ(notifier().openPrimeCard(), 0);
  EXPECT_EQ(notifier().openVirtualCard(), -1);
  EXPECT_EQ(notifier().fourPointTwoRequestModel().receiveAtHomeDetail, QStringLiteral("Số 12 Liễu Giai"));
  load42({{"isXRMUserNamelExist", true}, {"userNameRegisterIxo", "stored.name"}, {"isRegisterCard", false},
          {"isRegisterCardVirtual", true}, {"isUseCurAddress", false}}, false);
  EXPECT_EQ(notifier().fourPointTwoRequestModel().userNameRegisterIxo, QStringLiteral("stored.name"));
  EXPECT_TRUE(notifier().shouldEnableUserNameRegisterIxo());
  EXPECT_EQ(notifier().openPrimeCard(), 1);
  EXPECT_EQ(notifier().openVirtualCard(), 0);
  EXPECT_EQ(notifier().fourPointTwoRequestModel().receiveAtHomeWardsCode, QStringLiteral("26737"));
}

TEST(StepFourRules, EmailExpressionAsWritten) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case c : {Case{"a@b.c", true}, Case{"a@bc", false}, Case{"a@.c", false}, Case{"a@b.c and more", true},
                       Case{"a,b@c.de", true}, Case{"an.nguyen+1@example.vn", true}, Case{"@b.c", false},
                       Case{"a b@c.de", false}, Case{"", false}}) {
    EXPECT_EQ(EKycStepFourNotifier::isEmailValid(QString::fromLatin1(c.text)), c.valid) << c.text;
  }
}

TEST(StepFourRules, AccountKindOfTheSuccessEvent) {
  struct Case {
    const char* accountNumber;
    const char* kind;
  };
  for (const Case c : {Case{"", "esothuong"}, Case{"0912345678", "phonenumber"}, Case{"1912345678", "esodep"},
                       Case{"091234567", "esodep"}, Case{"88888", "esodep"}, Case{"09123456789", "esodep"}}) {
    EXPECT_EQ(EKycStepFourNotifier::accountTypeOf(QString::fromLatin1(c.accountNumber)), QString::fromLatin1(c.kind))
        << c.accountNumber;
  }
}

TEST_F(StepFourNotifierTest, UserNameAndEmailErrors) {
  load42({}, false);
  struct Case {
    const char* userName;
    const char* error;
  };
  for (const Case c : {Case{"", EKycStepFourNotifier::kUserNameEmpty}, Case{"abcde", EKycStepFourNotifier::kUserNameFormat},
                       Case{"abc def", EKycStepFourNotifier::kUserNameFormat}, Case{"a.b@cdefgh1", ""},
                       Case{"nguyễn.an", EKycStepFourNotifier::kUserNameFormat}}) {
    notifier().fourPointTwoRequestModel().userNameRegisterIxo = QString::fromUtf8(c.userName);
    EXPECT_EQ(notifier().validateUsernameIXO(), std::string(c.error).empty()) << c.userName;
    EXPECT_EQ(notifier().errorUserName(), QString::fromUtf8(c.error)) << c.userName;
  }
  for (const Case c : {Case{"", EKycStepFourNotifier::kEmailEmpty}, Case{"an@example", EKycStepFourNotifier::kEmailInvalid},
                       Case{"an@example.vn", ""}}) {
    notifier().fourPointTwoRequestModel().email = QString::fromUtf8(c.userName);
    notifier().validateEmail();
    EXPECT_EQ(notifier().errorEmail(), QString::fromUtf8(c.error)) << c.userName;
  }
}

TEST_F(StepFourNotifierTest, TwoCardsOnOfferWithoutAChoiceAskForOne) {
  load42({}, false);
  Json cards = Json::array();
  for (const char* type : {"DEBIT_NAPAS", "DEBIT_VISA"}) cards.push_back({{"descriptionNew", Json::array()}, {"cardType", type}});
  server.enqueueJson(200, envelopeWith({{"cards", cards}}));
  testing::runVoidTask(notifier().getListCards());
  EXPECT_EQ(notifier().fourPointTwoRequestModel().cardRegister, QStringLiteral("DEBIT_NAPAS")) << "the first is the default";
  makeFourPointTwoValid();
  notifier().fourPointTwoRequestModel().cardRegister.clear();
  EXPECT_FALSE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_TRUE(driver.navigator().routeNames().contains(QStringLiteral("alert_dialog_choose_card")));
  auto* dialog = qobject_cast<AlertDialogState*>(driver.navigator().screenStateAt(1));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title(), QStringLiteral("Thông báo"));
  EXPECT_EQ(dialog->lines(), QStringList{"Vui lòng chọn một loại thẻ"});
  EXPECT_EQ(dialog->buttonTexts(), QStringList{"Đồng ý"});
  dialog->press(0);
  EXPECT_FALSE(driver.navigator().routeNames().contains(QStringLiteral("alert_dialog_choose_card")));
}

TEST_F(StepFourNotifierTest, ACardToTheCurrentAddressNeedsTheWholeAddressABranchAlways) {
  load42({}, false);
  makeFourPointTwoValid();
  EXPECT_TRUE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_TRUE(toasts.empty());

  notifier().fourPointTwoRequestModel().receiveAtHomeWardsCode.clear();
  EXPECT_FALSE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_TRUE(notifier().isReceiveAtCurrentAddressWardError());
  EXPECT_FALSE(notifier().isReceiveAtCurrentAddressProvinceError());
  EXPECT_FALSE(notifier().isReceiveAtCurrentAddressAddressError());
  EXPECT_EQ(toasts, (std::vector<ShownToast>{{QString::fromUtf8(EKycStepFourNotifier::kCheckInputMessage), false}}));

  // Collected at a branch: the delivery address is not looked at, the branch is.
  notifier().setReceiveCardAt(1);
  EXPECT_TRUE(notifier().validateFourPointTwo(rootContext()));
  notifier().fourPointTwoRequestModel().receiveCardBranchCode.clear();
  EXPECT_FALSE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_TRUE(notifier().errorReceiveCardBrannchCode());

  // No card wanted: still no submit without a branch.
  notifier().setOpenPrimeCard(1);
  notifier().fourPointTwoRequestModel().isRegisterCard = false;
  EXPECT_FALSE(notifier().validateFourPointTwo(rootContext()));
  notifier().fourPointTwoRequestModel().receiveCardBranchCode = QStringLiteral("HN001");
  EXPECT_TRUE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_FALSE(notifier().errorReceiveCardBrannchCode());

  // Unanswered card questions.
  notifier().setOpenPrimeCard(-1);
  EXPECT_FALSE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_EQ(notifier().errCardRegister(), QString::fromUtf8(EKycStepFourNotifier::kCardUnanswered));
  notifier().setOpenPrimeCard(0);
  notifier().setOpenVirtualCard(-1);
  notifier().setReceiveCardAt(1);
  EXPECT_FALSE(notifier().validateFourPointTwo(rootContext()));
  EXPECT_EQ(notifier().errorVirtualCard(), QString::fromUtf8(EKycStepFourNotifier::kVirtualCardUnanswered));
}

TEST_F(StepFourNotifierTest, WithoutACardTheBodyIsEmptiedAndBothEventsSayNoBeforeTheRequest) {
  load42({}, false);
  makeFourPointTwoValid();
  notifier().setOpenPrimeCard(1);
  notifier().fourPointTwoRequestModel().isRegisterCard = false;
  notifier().fourPointTwoRequestModel().isRegisterCardVirtual = true;
  server.enqueue({500, "{}"});
  testing::runVoidTask(notifier().submitFourPointTwo(rootContext()));
  EXPECT_EQ(events(), (QStringList{"REGISTER_eKYC_VAS card_active=No", "REGISTER_eKYC_VAS_INSIDER IDC_issue=No"}));
  EXPECT_FALSE(notifier().isLoading()) << "a failed submit releases the button";
  const Json body = lastBody();
  EXPECT_TRUE(server.last().target.endsWith("user-api/lead-auth/private/api/stepFourSubmit"));
  EXPECT_EQ(body["email"], "");
  EXPECT_EQ(body["emailRegisterIxo"], "an@example.vn");
  EXPECT_EQ(body["isRegisterCardVirtual"], false);
  for (const char* key : {"cardRegister", "answerQuestion", "receiveAtHomeDetail", "receiveAtHomeDistrict",
                          "receiveAtHomeDistrictCode", "receiveAtHomeProvince", "receiveAtHomeProvinceCode",
                          "receiveAtHomeWards", "receiveAtHomeWardsCode"}) {
    EXPECT_EQ(body[key], "") << key;
  }
  EXPECT_EQ(body["receiveCardBranchCode"], "HN001");

  // With a card both events say yes; the accepted submit opens the terms confirmation.
  notifier().setOpenPrimeCard(0);
  notifier().fourPointTwoRequestModel().isRegisterCard = true;
  server.enqueueJson(200, envelopeWith(Json::object()));
  testing::runVoidTask(notifier().submitFourPointTwo(rootContext()));
  EXPECT_EQ(events().mid(2), (QStringList{"REGISTER_eKYC_VAS card_active=Yes", "REGISTER_eKYC_VAS_INSIDER IDC_issue=Yes"}));
  EXPECT_EQ(lastBody()["cardRegister"], "DEBIT_VISA");
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycStepFourConfirm"));
}

TEST_F(StepFourNotifierTest, TheFinalOtpRequestStoresItsSessionAndOpensTheOtpScreenInStepFourMode) {
  server.enqueue({500, "{}"});
  testing::runVoidTask(notifier().registerOTPFinalStep(rootContext()));
  EXPECT_FALSE(notifier().isRegisteringOtp()) << "a failed request releases the button";
  EXPECT_EQ(driver.navigator().depth(), 1 + static_cast<int>(driver.navigator().routeNames().count(QStringLiteral("toast"))));

  server.enqueueJson(200, envelopeWith({{"sessionToConfirmed", "FINAL-1"}, {"jwt", ""}, {"phoneInput", ""},
                                        {"phoneDB", ""}, {"phoneT24", ""}, {"lastStep", ""}, {"type", ""},
                                        {"showData", false}}));
  testing::runVoidTask(notifier().registerOTPFinalStep(rootContext()));
  EXPECT_FALSE(notifier().isRegisteringOtp());
  EXPECT_TRUE(server.last().target.endsWith("user-api/lead-auth/private/api/registerOTP"));
  EXPECT_EQ(driver.module().notifiers().get<EKycStepOneNotifier>().sessionToConfirmed(), QStringLiteral("FINAL-1"));
  EXPECT_EQ(driver.navigator().topName(), QStringLiteral("EKycOtp"));
  EXPECT_EQ(driver.navigator().topScreenState()->property("otpType").toString(), QStringLiteral("OTP_STEP_FOUR"));
  EXPECT_EQ(driver.navigator().topScreenState()->property("leadCode").toString(), QStringLiteral("LEAD-01"));
}

TEST_F(StepFourNotifierTest, TheSuccessEventReadsTheLeadAndSwallowsFailures) {
  server.enqueueJson(200, envelopeWith(testing::lead41({{"isEtb", "TRUE"}})));
  testing::runVoidTask(notifier().logEventEkycSuccess(QStringLiteral("0912345678"), QStringLiteral("TX-9")));
  server.enqueueJson(200, envelopeWith(testing::lead41({{"isEtb", "false"}})));
  testing::runVoidTask(notifier().logEventEkycSuccess(QString(), QStringLiteral("TX-10")));
  EXPECT_EQ(events(), (QStringList{"REGISTER_eKYC_SUCCESS cus_type=no account_type=phonenumber transactionid=TX-9",
                                   "REGISTER_eKYC_SUCCESS cus_type=yes account_type=esothuong transactionid=TX-10"}));
  server.enqueue({500, "{}"});
  testing::runVoidTask(notifier().logEventEkycSuccess(QStringLiteral("88888"), QStringLiteral("TX-11")));
  EXPECT_EQ(events().size(), 2);
}

}  // namespace
}  // namespace ekyc
