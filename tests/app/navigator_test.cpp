#include "app/navigation/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

Route page(const char* name, QObject* state = nullptr) {
  Route route;
  route.name = QString::fromLatin1(name);
  route.source = QUrl(QStringLiteral("qrc:/unused.qml"));
  route.screenState = state;
  return route;
}

Route sheet(const char* name, std::function<void()> onClosed = {}) {
  Route route = page(name);
  route.kind = RouteKind::BottomSheet;
  route.onClosed = std::move(onClosed);
  return route;
}

QStringList names(const Navigator& navigator) { return navigator.routeNames(); }

TEST(NavigatorTest, PushReplacePopAndPopUntilFirst) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  navigator.push(page("two"));
  navigator.push(page("three"));
  navigator.replace(page("four"));
  EXPECT_EQ(names(navigator), (QStringList{"one", "two", "four"}));
  EXPECT_TRUE(navigator.pop());
  EXPECT_EQ(names(navigator), (QStringList{"one", "two"}));
  navigator.push(page("five"));
  navigator.popUntilFirst();
  EXPECT_EQ(names(navigator), QStringList{"one"});
  EXPECT_FALSE(navigator.pop()) << "the root stays";
  navigator.setRoot(page("home"));
  EXPECT_EQ(names(navigator), QStringList{"home"});
}

TEST(NavigatorTest, ScreenStatesGoWithTheirEntries) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  QPointer<QObject> state = new QObject;
  navigator.push(page("two", state));
  EXPECT_EQ(navigator.topScreenState(), state.data());
  navigator.pop();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(state.isNull());
}

TEST(NavigatorTest, APageReturnsItsValueWhenPopped) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  std::optional<QVariant> result;
  [](Navigator& nav, std::optional<QVariant>& out) -> QCoro::Task<void> {
    out = co_await nav.pushForResult(page("picker"));
  }(navigator, result);
  EXPECT_EQ(navigator.topName(), QStringLiteral("picker"));
  EXPECT_FALSE(result);
  navigator.pop(QStringLiteral("Hà Nội"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
  EXPECT_EQ(result->toString(), QStringLiteral("Hà Nội"));

  result.reset();
  [](Navigator& nav, std::optional<QVariant>& out) -> QCoro::Task<void> {
    out = co_await nav.pushForResult(page("picker"));
  }(navigator, result);
  navigator.popUntilFirst();
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
  EXPECT_FALSE(result->isValid()) << "closed without a value";
}

TEST(NavigatorTest, PoppingTheTopmostRouteClosesASheetAndRunsItsCloseHook) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  int closed = 0;
  navigator.push(sheet("toast", [&] { ++closed; }));
  EXPECT_EQ(navigator.topKind(), RouteKind::BottomSheet);
  navigator.pop();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(names(navigator), QStringList{"one"});
}

TEST(NavigatorTest, DismissClosesOneEntryWhereverItStands) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  const int toast = navigator.push(sheet("toast"));
  navigator.push(page("two"));
  EXPECT_TRUE(navigator.dismiss(toast));
  EXPECT_EQ(names(navigator), (QStringList{"one", "two"}));
  EXPECT_FALSE(navigator.dismiss(toast)) << "already gone";
  EXPECT_FALSE(navigator.dismiss(navigator.idAt(0))) << "the root is not dismissed";
}

TEST(NavigatorTest, BackClosesPopsOrLeavesAndIsBlockedWhileLoading) {
  Navigator navigator;
  int exits = 0;
  QObject::connect(&navigator, &Navigator::flowExitRequested, [&] { ++exits; });
  bool loading = false;
  navigator.setBackBlocker([&] { return loading; });
  navigator.setRoot(page("one"));
  navigator.push(page("two"));
  Route modal = sheet("question");
  modal.dismissible = false;
  navigator.push(modal);

  navigator.handleBack();
  EXPECT_EQ(navigator.depth(), 3) << "a sheet that must be answered stays";
  navigator.pop();
  loading = true;
  navigator.handleBack();
  EXPECT_EQ(navigator.depth(), 2);
  loading = false;
  navigator.handleBack();
  EXPECT_EQ(names(navigator), QStringList{"one"});
  navigator.handleBack();
  EXPECT_EQ(exits, 1);
}

TEST(NavigatorTest, AnUnknownNamedScreenOpensThePageThatSaysSo) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  navigator.registerRoute(QStringLiteral("Known"), [](const QVariantMap& arguments) {
    Route route = page("Known");
    route.properties = arguments;
    return route;
  });
  navigator.pushNamed(QStringLiteral("Known"), {{QStringLiteral("code"), 7}});
  EXPECT_EQ(navigator.data(navigator.index(1), Navigator::PropertiesRole).toMap().value("code"), 7);
  navigator.pushNamed(QStringLiteral("EKycStepFive"));
  EXPECT_EQ(navigator.topName(), QStringLiteral("EKycStepFive"));
  EXPECT_EQ(navigator.data(navigator.index(2), Navigator::SourceRole).toUrl(),
            QUrl(QStringLiteral("qrc:/ekyc/app/qml/NotInThisBuildPage.qml")));
}

TEST(NavigatorTest, OnlyPagesCoverWhatIsBelowThem) {
  Navigator navigator;
  navigator.setRoot(page("one"));
  navigator.push(sheet("toast"));
  const auto covered = [&](int row) { return navigator.data(navigator.index(row), Navigator::CoveredRole).toBool(); };
  EXPECT_FALSE(covered(0));
  navigator.push(page("two"));
  EXPECT_TRUE(covered(0));
  EXPECT_TRUE(covered(1));
  EXPECT_FALSE(covered(2));
}

}  // namespace
}  // namespace ekyc
