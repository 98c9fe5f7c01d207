/*
 * Opens alert dialogs in a running UI and checks where their parts land on the screen. Each test
 * starts a driver with a chosen screen size, shows a dialog through the navigator, waits for a
 * button to appear and then compares rectangles in scene coordinates. One test covers how two
 * buttons are arranged for short and long captions, the other how an overlong message shares the
 * height with the buttons and what a tap on one of them does.
 */
#include "components/alert_dialog.h"
#include "ui_driver.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace ekyc {
namespace {

using testing::UiDriver;

// Items have different parents, so their own x and y can't be compared; scene coordinates give
// them one common origin.
QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// Buttons side by side at the right while they fit, else one under the other; never outside
// the dialog (the change-phone question's long captions, narrow phones).
TEST(AlertDialogTest, ButtonsThatDoNotFitInOneRowStackInsideTheDialog) {
  struct Case {
    QStringList buttons;
    int screenWidth;
    bool oneRow;
  };
  const QStringList retry{QStringLiteral("Thử lại"), QStringLiteral("Bỏ qua")};
  const QStringList phone{QStringLiteral("Sử dụng SĐT mới"), QStringLiteral("Tiếp tục sử dụng SĐT cũ")};
  // The short pair must share a row even at 320 points and the long pair must stack even at 390,
  // so both the captions and the screen width are exercised.
  const Case cases[] = {{retry, 390, true}, {retry, 320, true}, {phone, 390, false}, {phone, 320, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons.join(QLatin1Char('/')).toStdString() + " on a screen " + std::to_string(c.screenWidth) +
                 " wide");
    UiDriver::Options options;
    options.screenSize = {c.screenWidth, 760};
    UiDriver driver(options);
    ASSERT_TRUE(driver.start());
    showAlertDialog(driver.navigator(), QStringLiteral("dialog"), QStringLiteral("Thông báo"),
                    {QStringLiteral("Quý khách đã có bản ghi trước đó với số điện thoại 0987000111, quý khách có "
                                    "chắc muốn thay đổi số điện thoại không?")},
                    {{c.buttons[0], {}}, {c.buttons[1], {}}});
    // The wait has to come before the lookups below, because sceneRect dereferences the item it is
    // given.
    ASSERT_TRUE(driver.waitForItem(QStringLiteral("alertDialog.button:") + c.buttons[1]));
    const QRectF dialog = sceneRect(driver.find(QStringLiteral("alertDialog")));
    const QRectF first = sceneRect(driver.find(QStringLiteral("alertDialog.button:") + c.buttons[0]));
    const QRectF second = sceneRect(driver.find(QStringLiteral("alertDialog.button:") + c.buttons[1]));
    for (const QRectF& button : {first, second}) {
      // Buttons keep 20 points from the dialog's left and right edges; at the bottom they only
      // have to stay inside.
      EXPECT_GE(button.left(), dialog.left() + 20) << button.left();
      EXPECT_LE(button.right(), dialog.right() - 20);
      EXPECT_LE(button.bottom(), dialog.bottom());
    }
    if (c.oneRow) {
      EXPECT_EQ(first.y(), second.y());
      EXPECT_LT(first.right(), second.left());
    } else {
      EXPECT_LE(first.bottom(), second.top()) << "the first above the second";
      // Stacked buttons share their right edge, so together with the last check both end 20 points
      // inside the dialog.
      EXPECT_EQ(first.right(), second.right());
    }
    EXPECT_EQ(second.right(), dialog.right() - 20) << "the last ends at the dialog's right margin";
  }
}

// A message far longer than the screen scrolls inside the dialog: the buttons stay on the screen,
// above the home indicator, and still close it (the video error dialog closes by them alone).
TEST(AlertDialogTest, AMessageLongerThanTheScreenScrollsAndTheButtonsStayInReach) {
  UiDriver::Options options;
  options.screenSize = {360, 640};
  options.topInset = 24;
  options.bottomInset = 34;
  UiDriver driver(options);
  ASSERT_TRUE(driver.start());
  QString message;
  // Sixty repeats of a 50-character sentence make about 3000 characters, far more than 640 points
  // of height can show at once.
  for (int i = 0; i < 60; ++i) message += QStringLiteral("Không nhận diện được khuôn mặt, vui lòng thử lại. ");
  bool retried = false;
  showAlertDialog(driver.navigator(), QStringLiteral("dialog"), QStringLiteral("Thông báo"), {message},
                  {{QStringLiteral("Thử lại"), [&] { retried = true; }}, {QStringLiteral("Bỏ qua"), {}}},
                  AlertDismissal::ByItsButtonsOnly);
  const QString retry = QStringLiteral("alertDialog.button:Thử lại");
  ASSERT_TRUE(driver.waitForItem(retry));
  driver.pump(50);
  const QRectF dialog = sceneRect(driver.find(QStringLiteral("alertDialog")));
  EXPECT_GE(dialog.top(), 24.0);
  // The dialog may reach down to 640 - 34 = 606 at most. As the button must end within the dialog,
  // it too stays above the bottom inset.
  EXPECT_LE(dialog.bottom(), 640.0 - 34);
  EXPECT_LE(sceneRect(driver.find(retry)).bottom(), dialog.bottom());
  QQuickItem* lines = driver.find(QStringLiteral("alertDialog.lines"));
  ASSERT_TRUE(lines);
  // Content taller than its viewport proves that the text was neither cut short nor allowed to
  // stretch the dialog.
  EXPECT_GT(lines->property("contentHeight").toDouble(), lines->height()) << "the message scrolls";
  ASSERT_TRUE(driver.tap(retry));
  EXPECT_TRUE(retried);
  // A depth of 1 means that only the first screen is left: the one tap both ran the handler and
  // closed the dialog.
  EXPECT_EQ(driver.navigator().depth(), 1);
}

}  // namespace
}  // namespace ekyc
