#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ekyc {

// State of one titled text field. Text and error are taken from the parent once, when the
// field is created; a parent that wants to show new values re-creates the field.
class EKycEditTextState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString initialText MEMBER _initialText)
  Q_PROPERTY(QString initialError MEMBER _initialError)
  Q_PROPERTY(QString subTitle READ subTitle WRITE setSubTitle NOTIFY viewChanged)
  Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY viewChanged)
  Q_PROPERTY(QString text READ text NOTIFY viewChanged)
  Q_PROPERTY(QString shownError READ shownError NOTIFY viewChanged)
  Q_PROPERTY(bool errorLineVisible READ errorLineVisible NOTIFY viewChanged)
  Q_PROPERTY(bool subtitleVisible READ subtitleVisible NOTIFY viewChanged)
  Q_PROPERTY(bool showErrorOutline READ showErrorOutline NOTIFY viewChanged)

 public:
  explicit EKycEditTextState(QObject* parent = nullptr) : QObject(parent) {}

  void classBegin() override {}
  void componentComplete() override;

  const QString& text() const { return _text; }
  const QString& shownError() const { return _shownError; }
  const QString& subTitle() const { return _subTitle; }
  void setSubTitle(const QString& subTitle);
  bool focused() const { return _focused; }
  void setFocused(bool focused);

  bool errorLineVisible() const { return !_shownError.isEmpty(); }
  bool subtitleVisible() const { return _shownError.isEmpty() && !_subTitle.isEmpty(); }
  bool showErrorOutline() const { return !_shownError.isEmpty() && !_focused; }

  // Every change of the text: the shown error goes, then the parent hears the whole text.
  Q_INVOKABLE void edited(const QString& text);

 signals:
  void viewChanged();
  void textChangedByUser(const QString& text);
  void focusLost();

 private:
  QString _initialText;
  QString _initialError;
  QString _text;
  QString _shownError;
  QString _subTitle;
  bool _focused = false;
};

}  // namespace ekyc
