#include "component_rules.h"

#include <cmath>

namespace ekyc::component_rules {

double bannerHeight(double screenWidth, const QString& logo, std::optional<double> logoRatio) {
  if (logo.isEmpty()) return 0;
  const double ratio = (logoRatio && *logoRatio > 0) ? *logoRatio : 3.0;
  return screenWidth / ratio + 8;
}

QString stepTitle(int step) {
  switch (step) {
    case 1: return QStringLiteral("Bước 1: Thông tin cơ bản");
    case 2: return QStringLiteral("Bước 2: Chọn số tài khoản mong muốn");
    case 3: return QStringLiteral("Bước 3: Chụp CMND/ CCCD và quay video");
    case 4: return QStringLiteral("Bước 4: Thông tin bổ sung và dịch vụ");
    case 5: return QStringLiteral("Thành công");
    default: return {};
  }
}

bool isStepActive(int step, int circle) { return step >= circle; }

Argb stepCircleColor(int step, int circle, Argb brand) {
  return isStepActive(step, circle) ? brand : kInactiveCircle;
}

Argb stepConnectorColor(int step, int circle, Argb brand) {
  return isStepActive(step, circle) ? brand : kInactiveConnector;
}

bool buttonAcceptsTap(bool isEnable, bool isLoading) { return isEnable && !isLoading; }

Argb buttonBackground(bool isEnable, Argb brand) { return isEnable ? brand : kDisabledButton; }

int dashCount(double width) { return width > 0 ? static_cast<int>(std::floor(width / 10)) : 0; }

double dashOffset(int dash, int count, double width) {
  if (count <= 1) return 0;
  return dash * (width - kDashLength) / (count - 1);
}

QString radioIcon(bool isSelected) {
  return isSelected ? QStringLiteral("qrc:/assets/images/ic_radio_active.png")
                    : QStringLiteral("qrc:/assets/images/ic_radio.png");
}

}  // namespace ekyc::component_rules
