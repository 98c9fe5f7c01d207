#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

namespace ekyc {

class Navigator;

struct AlertButton {
  QString text;
  std::function<void()> onPressed;  // runs after the dialog has closed
};

// State of a titled dialog with a few lines of text and a row of buttons.
class AlertDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList lines READ lines CONSTANT)
  Q_PROPERTY(QStringList buttons READ buttonTexts CONSTANT)

 public:
  AlertDialogState(Navigator& navigator, QString title, QStringList lines, std::vector<AlertButton> buttons);

  const QString& title() const { return _title; }
  const QStringList& lines() const { return _lines; }
  QStringList buttonTexts() const;

  // Closes the dialog, then runs that button's action.
  Q_INVOKABLE void press(int button);

 private:
  QPointer<Navigator> _navigator;
  QString _title;
  QStringList _lines;
  std::vector<AlertButton> _buttons;
};

// Whether a tap outside the dialog or the back action closes it, or only its buttons do (a
// dialog that the screen beneath waits on to go on).
enum class AlertDismissal { Anyway, ByItsButtonsOnly };

// Opens the dialog on the root stack under the given identity key (its route name).
int showAlertDialog(Navigator& navigator, const QString& key, const QString& title, const QStringList& lines,
                    std::vector<AlertButton> buttons, AlertDismissal dismissal = AlertDismissal::Anyway);

}  // namespace ekyc
