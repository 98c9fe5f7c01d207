#include "ekyc_step_three_screen.h"

#include "../app/build_config.h"
#include "../app/host/event_helper.h"
#include "../app/notifier_registry.h"
#include "../app/screen_routes.h"
#include "../components/open_url.h"
#include "ekyc_step_three_camera_screen.h"
#include "ekyc_step_three_notifier.h"
#include "step_three_routes.h"

namespace ekyc {

void EKycStepThreeState::openUrl() {
  openUrlOrShowToast(QUrl(QString::fromLatin1(build_config::kTermsUrl)), QString::fromUtf8(kPageNotFound));
}

void EKycStepThreeState::start() {
  if (_navigator) _navigator->pushNamed(QString::fromLatin1(route_name::kStepThreeFrontCamera));
}

void EKycStepThreeState::back() { context().close(); }

EKycStepThreeCameraReviewState::EKycStepThreeCameraReviewState(NotifierRegistry& notifiers, Navigator& navigator,
                                                               CardSide side, const QVariantMap& arguments)
    : _notifiers(notifiers), _navigator(&navigator), _front(side == CardSide::Front) {
  auto text = [&](const char* key) { return arguments.value(QString::fromLatin1(key)).toString(); };
  _image = text("image");
  _name = text("name");
  _pid = text("pid");
  _dob = text("dob");
  _issueDate = text("issueDate");
  _doe = text("doe");
  _issueLoc = text("issueLoc");
  _type = text("type");
}

QString EKycStepThreeCameraReviewState::title() const {
  return _front ? QStringLiteral("Xác nhận thông tin mặt trước CMND/ CCCD")
                : QStringLiteral("Xác nhận thông tin mặt sau CMND/ CCCD");
}

void EKycStepThreeCameraReviewState::confirm() {
  if (!_navigator) return;
  if (_front) {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_F"));
    _navigator->pushNamed(QString::fromLatin1(route_name::kStepThreeBackCamera));
  } else {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_B"));
    _navigator->pushNamed(QString::fromLatin1(route_name::kStepThreeLivenessInstruction));
  }
}

void EKycStepThreeCameraReviewState::retake() {
  auto& notifier = _notifiers.get<EKycStepThreeNotifier>();
  if (_front) {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_F_RETRY"));
    notifier.clearCapturedFrontImage();
  } else {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OCR_CMND_B_RETRY"));
    notifier.clearCapturedBackImage();
  }
  context().close();
}

Route makeStepThreeRoute(Navigator& navigator) {
  Route route;
  route.name = QString::fromLatin1(route_name::kStepThree);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_three/qml/EKycStepThree.qml"));
  route.screenState = new EKycStepThreeState(navigator);
  return route;
}

Route makeStepThreeReviewRoute(NotifierRegistry& notifiers, Navigator& navigator, CardSide side,
                               const QVariantMap& arguments) {
  Route route;
  const bool front = side == CardSide::Front;
  route.name = QString::fromLatin1(front ? route_name::kStepThreeFrontCameraReview
                                         : route_name::kStepThreeBackCameraReview);
  route.source = QUrl(QStringLiteral("qrc:/ekyc/step_three/qml/EKycStepThreeCameraReview.qml"));
  // The system back simply closes the review: the camera beneath reopens as after "Chụp lại",
  // but no retry event is sent and the captured flag is left as it is.
  route.screenState = new EKycStepThreeCameraReviewState(notifiers, navigator, side, arguments);
  return route;
}

void registerStepThreeCardRoutes(Navigator& navigator, NotifierRegistry& notifiers) {
  navigator.registerRoute(QString::fromLatin1(route_name::kStepThree),
                          [&navigator](const QVariantMap&) { return makeStepThreeRoute(navigator); });
  for (const CardSide side : {CardSide::Front, CardSide::Back}) {
    const bool front = side == CardSide::Front;
    navigator.registerRoute(
        QString::fromLatin1(front ? route_name::kStepThreeFrontCamera : route_name::kStepThreeBackCamera),
        [&notifiers, &navigator, side](const QVariantMap&) { return makeStepThreeCameraRoute(notifiers, navigator, side); });
    navigator.registerRoute(
        QString::fromLatin1(front ? route_name::kStepThreeFrontCameraReview : route_name::kStepThreeBackCameraReview),
        [&notifiers, &navigator, side](const QVariantMap& arguments) {
          return makeStepThreeReviewRoute(notifiers, navigator, side, arguments);
        });
  }
}

}  // namespace ekyc
