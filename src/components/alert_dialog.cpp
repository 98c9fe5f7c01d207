#include "alert_dialog.h"

#include "../app/navigation/screen_context.h"

namespace ekyc {

AlertDialogState::AlertDialogState(Navigator& navigator, QString title, QStringList lines,
                                   std::vector<AlertButton> buttons)
    : _navigator(&navigator), _title(std::move(title)), _lines(std::move(lines)), _buttons(std::move(buttons)) {}

QStringList AlertDialogState::buttonTexts() const {
  QStringList texts;
  for (const auto& button : _buttons) texts << button.text;
  return texts;
}

void AlertDialogState::press(int button) {
  if (button < 0 || button >= static_cast<int>(_buttons.size())) return;
  // The action may outlive this state: the dialog's removal deletes it later.
  const auto action = _buttons[static_cast<size_t>(button)].onPressed;
  ScreenContext::of(_navigator, this).close();
  if (action) action();
}

int showAlertDialog(Navigator& navigator, const QString& key, const QString& title, const QStringList& lines,
                    std::vector<AlertButton> buttons, AlertDismissal dismissal) {
  Route route;
  route.name = key;
  route.kind = RouteKind::Dialog;
  route.dismissible = dismissal == AlertDismissal::Anyway;
  route.source = QUrl(QStringLiteral("qrc:/ekyc/components/qml/EKycAlertDialog.qml"));
  route.screenState = new AlertDialogState(navigator, title, lines, std::move(buttons));
  return navigator.push(std::move(route));
}

}  // namespace ekyc
