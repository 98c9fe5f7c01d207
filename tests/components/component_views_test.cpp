#include "app/app_config.h"
#include "components/ekyc_drop_down_button_model.h"
#include "ui_driver.h"

#include <QColor>
#include <QVariantList>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

// Screen state of the harness pages: remembers what the components reported.
class HarnessProbe : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList dropDownItems READ dropDownItems CONSTANT)
  Q_PROPERTY(int dropDownSelected MEMBER dropDownSelected NOTIFY dropDownSelectedChanged)

 public:
  Q_INVOKABLE void record(const QString& name, const QVariant& value) { events.push_back({name, value}); }

  QVariantList dropDownItems() const {
    return {QVariant::fromValue(EKycDropDownButtonModel{10, QStringLiteral("Hà Nội"), QStringLiteral("HN")}),
            QVariant::fromValue(EKycDropDownButtonModel{20, QStringLiteral("Đà Nẵng"), QStringLiteral("DN")}),
            QVariant::fromValue(EKycDropDownButtonModel{30, QStringLiteral("Huế"), QStringLiteral("HUE")})};
  }

  QList<QVariant> valuesOf(const QString& name) const {
    QList<QVariant> values;
    for (const auto& [event, value] : events) {
      if (event == name) values << value;
    }
    return values;
  }

  std::vector<std::pair<QString, QVariant>> events;
  int dropDownSelected = 1;

 signals:
  void dropDownSelectedChanged();
};

class ComponentViewsTest : public ::testing::Test {
 protected:
  void open(const char* harness, QVariantMap properties = {}) {
    ASSERT_TRUE(driver.start());
    Route route;
    route.name = QString::fromLatin1(harness);
    route.source = QUrl::fromLocalFile(QStringLiteral(EKYC_TEST_QML_DIR "/") + route.name + QStringLiteral(".qml"));
    route.screenState = probe = new HarnessProbe;
    route.properties = std::move(properties);
    driver.navigator().push(std::move(route));
    ASSERT_TRUE(driver.waitFor([&] { return driver.navigator().depth() == 2; }));
    driver.pump(30);
  }
  QColor colorOf(const QString& name) const { return driver.property(name, "color").value<QColor>(); }

  UiDriver driver;
  HarnessProbe* probe = nullptr;
};

TEST_F(ComponentViewsTest, StepIndicatorAtZeroThreeAndSix) {
  const QColor brand = QColor::fromRgba(AppConfig::kFallbackGreen);
  const QColor grey = QColor::fromRgba(0xFFD0D0D0);
  const QColor greyLine = QColor::fromRgba(0xFFA7ADB2);
  struct Case {
    int step;
    int activeUpTo;
    const char* title;
  };
  for (const Case& c : {Case{0, 0, ""}, Case{3, 3, "Bước 3: Chụp CMND/ CCCD và quay video"}, Case{6, 5, ""}}) {
    SCOPED_TRACE(c.step);
    open("StepIndicatorHarness", {{QStringLiteral("step"), c.step}});
    for (int circle = 1; circle <= 5; ++circle) {
      const bool active = circle <= c.activeUpTo;
      EXPECT_EQ(colorOf(QStringLiteral("stepCircle%1").arg(circle)), active ? brand : grey) << circle;
      if (circle > 1) {
        EXPECT_EQ(colorOf(QStringLiteral("stepConnector%1").arg(circle)), active ? brand : greyLine);
      }
    }
    EXPECT_EQ(driver.property(QStringLiteral("stepIndicator.title"), "text").toString(), QString::fromUtf8(c.title));
    driver.tap(QStringLiteral("stepIndicator.back"));
    EXPECT_EQ(probe->valuesOf(QStringLiteral("back")).size(), 1);
    driver.navigator().pop();
  }
}

TEST_F(ComponentViewsTest, PrimaryButtonIgnoresTapsWhenDisabledOrLoading) {
  open("ButtonHarness");
  for (const char* name : {"enabled", "disabled", "loading", "secondary"}) driver.tap(QString::fromLatin1(name));
  EXPECT_EQ(probe->valuesOf(QStringLiteral("pressed")), (QList<QVariant>{QStringLiteral("enabled"), QStringLiteral("secondary")}));
  EXPECT_TRUE(driver.find(QStringLiteral("loading.progress")));
  EXPECT_FALSE(driver.find(QStringLiteral("loading.label"))) << "the text gives way to the progress indicator";
  EXPECT_TRUE(driver.find(QStringLiteral("enabled.label")));
  EXPECT_EQ(colorOf(QStringLiteral("disabled")), QColor::fromRgba(0x4CC4C4C4));
}

TEST_F(ComponentViewsTest, TypingClearsTheErrorAndBringsBackTheSubtitle) {
  open("EditTextHarness");
  EXPECT_TRUE(driver.find(QStringLiteral("withError.error")));
  EXPECT_FALSE(driver.find(QStringLiteral("withError.subtitle")));
  EXPECT_EQ(driver.property(QStringLiteral("withError.input"), "text").toString(), QStringLiteral("12"));
  QObject* state = driver.find(QStringLiteral("withError"))->property("editState").value<QObject*>();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->property("showErrorOutline").toBool());

  driver.type(QStringLiteral("withError.input"), QStringLiteral("3"));
  EXPECT_FALSE(driver.find(QStringLiteral("withError.error")));
  EXPECT_TRUE(driver.find(QStringLiteral("withError.subtitle")));
  EXPECT_EQ(probe->valuesOf(QStringLiteral("withError")), QList<QVariant>{QStringLiteral("123")});
  driver.tapOutside();
  EXPECT_FALSE(state->property("showErrorOutline").toBool());
  EXPECT_EQ(probe->valuesOf(QStringLiteral("withErrorLostFocus")).size(), 1);
}

TEST_F(ComponentViewsTest, MaxLengthAndDisabledFields) {
  open("EditTextHarness");
  driver.type(QStringLiteral("limited.input"), QStringLiteral("0123456789012"));
  EXPECT_EQ(driver.property(QStringLiteral("limited.input"), "text").toString(), QStringLiteral("012345678901"));
  EXPECT_EQ(probe->valuesOf(QStringLiteral("limited")).constLast(), QStringLiteral("012345678901"));

  const QString twoHundredOne(201, QLatin1Char('a'));
  driver.type(QStringLiteral("unlimited.input"), twoHundredOne);
  EXPECT_EQ(driver.property(QStringLiteral("unlimited.input"), "text").toString().size(), 200);

  driver.type(QStringLiteral("disabledField.input"), QStringLiteral("9"));
  EXPECT_TRUE(driver.property(QStringLiteral("disabledField.input"), "text").toString().isEmpty());
  EXPECT_TRUE(probe->valuesOf(QStringLiteral("disabledField")).isEmpty());
}

TEST_F(ComponentViewsTest, SeparatorRadioDropDownAndLabels) {
  open("MiscHarness");
  EXPECT_EQ(driver.property(QStringLiteral("dashes"), "dashCount").toInt(), 33);
  EXPECT_EQ(driver.property(QStringLiteral("radioOn.icon"), "source").toUrl(),
            QUrl(QStringLiteral("qrc:/assets/images/ic_radio_active.png")));
  EXPECT_EQ(driver.property(QStringLiteral("radioOff.icon"), "source").toUrl(),
            QUrl(QStringLiteral("qrc:/assets/images/ic_radio.png")));
  driver.tap(QStringLiteral("radioOff"));
  EXPECT_EQ(probe->valuesOf(QStringLiteral("radio")), QList<QVariant>{QStringLiteral("off")});
  EXPECT_EQ(driver.property(QStringLiteral("dropDown"), "displayText").toString(), QStringLiteral("Đà Nẵng"));
  // The drop-down wears the fields' box, not the toolkit's grey one.
  EXPECT_EQ(driver.property(QStringLiteral("dropDown.box"), "color").value<QColor>(), QColor(0xF3, 0xF4, 0xF6));
  QMetaObject::invokeMethod(driver.find(QStringLiteral("dropDown")), "activated", Q_ARG(int, 2));
  EXPECT_EQ(probe->valuesOf(QStringLiteral("dropDown")), QList<QVariant>{30});
  EXPECT_EQ(driver.property(QStringLiteral("placeOfIssue"), "width").toDouble(), 390 - 32);
}

TEST_F(ComponentViewsTest, TheDropDownAlwaysShowsTheParentsSelection) {
  open("MiscHarness");
  const auto shown = [&] { return driver.property(QStringLiteral("dropDown"), "displayText").toString(); };
  // The applicant picks the next entry; the parent keeps its selection.
  driver.find(QStringLiteral("dropDown"))->forceActiveFocus();
  driver.pressKey(Qt::Key_Down);
  EXPECT_EQ(probe->valuesOf(QStringLiteral("dropDown")), QList<QVariant>{30});
  EXPECT_EQ(shown(), QStringLiteral("Đà Nẵng"));
  // The parent moves its selection: the shown entry follows.
  probe->dropDownSelected = 0;
  emit probe->dropDownSelectedChanged();
  driver.pump(0);
  EXPECT_EQ(shown(), QStringLiteral("Hà Nội"));
  driver.pressKey(Qt::Key_Down);
  EXPECT_EQ(probe->valuesOf(QStringLiteral("dropDown")), (QList<QVariant>{30, 20}));
  EXPECT_EQ(shown(), QStringLiteral("Hà Nội"));
}

}  // namespace
}  // namespace ekyc

#include "component_views_test.moc"
