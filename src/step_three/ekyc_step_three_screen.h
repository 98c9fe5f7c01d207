#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"

#include <QObject>
#include <QPointer>

namespace ekyc {

class NotifierRegistry;

// The step 3 introduction: the applicant's obligations, the terms link and "Bắt đầu".
class EKycStepThreeState : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kPageNotFound = "Lỗi không tìm thấy trang web";

  explicit EKycStepThreeState(Navigator& navigator) : _navigator(&navigator) {}

  // The terms link: the bank's general transaction terms, outside the module.
  Q_INVOKABLE void openUrl();
  // "Bắt đầu": the front card camera on top.
  Q_INVOKABLE void start();
  // The step indicator's back icon.
  Q_INVOKABLE void back();

 private:
  ScreenContext context() const { return ScreenContext::of(_navigator, this); }
  QPointer<Navigator> _navigator;
};

enum class CardSide;

// State of the two review screens: the uploaded crop and what the backend read from it.
class EKycStepThreeCameraReviewState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool front READ isFront CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString image READ image CONSTANT)
  Q_PROPERTY(QString name MEMBER _name CONSTANT)
  Q_PROPERTY(QString pid MEMBER _pid CONSTANT)
  Q_PROPERTY(QString dob MEMBER _dob CONSTANT)
  Q_PROPERTY(QString issueDate MEMBER _issueDate CONSTANT)
  Q_PROPERTY(QString doe MEMBER _doe CONSTANT)
  Q_PROPERTY(QString issueLoc MEMBER _issueLoc CONSTANT)
  Q_PROPERTY(QString type MEMBER _type CONSTANT)
  Q_PROPERTY(bool showsExpiryDate READ showsExpiryDate CONSTANT)

 public:
  static constexpr const char* kOldBackType = "old_back";

  EKycStepThreeCameraReviewState(NotifierRegistry& notifiers, Navigator& navigator, CardSide side,
                                 const QVariantMap& arguments);

  bool isFront() const { return _front; }
  QString title() const;
  const QString& image() const { return _image; }
  // An old ID card's back ("old_back") carries no expiry date.
  bool showsExpiryDate() const { return _type != QLatin1String(kOldBackType); }

  // "Tiếp tục".
  Q_INVOKABLE void confirm();
  // "Chụp lại": the camera screen below opens its camera again.
  Q_INVOKABLE void retake();

 private:
  ScreenContext context() const { return ScreenContext::of(_navigator, this); }

  NotifierRegistry& _notifiers;
  QPointer<Navigator> _navigator;
  bool _front;
  QString _image, _name, _pid, _dob, _issueDate, _doe, _issueLoc, _type;
};

Route makeStepThreeRoute(Navigator& navigator);
Route makeStepThreeReviewRoute(NotifierRegistry& notifiers, Navigator& navigator, CardSide side,
                               const QVariantMap& arguments);

}  // namespace ekyc
