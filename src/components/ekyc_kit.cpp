/*
 * Hands QML views the configured brand values and the component rules as Qt types. Brand colour,
 * logo and ratio are read from AppConfig on each call and not cached here; AppConfig's change
 * notice is passed on as configChanged, which makes bindings read them again. The remaining
 * methods convert their arguments, ask component_rules and wrap the colour numbers they get back.
 */
#include "ekyc_kit.h"

#include "component_rules.h"

namespace ekyc {
namespace {
// fromRgba keeps the alpha byte; building a QColor straight from the number would ignore it and
// give an opaque colour.
QColor argb(Argb value) { return QColor::fromRgba(value); }
}  // namespace

// The listener captures this and is not removed here, which relies on the single static object in
// instance() living until the process exits.
EKycKit::EKycKit() {
  AppConfig::instance().addChangeListener([this] { emit configChanged(); });
}

EKycKit& EKycKit::instance() {
  static EKycKit kit;
  return kit;
}

QColor EKycKit::brandColor() const { return argb(AppConfig::instance().getColor()); }
QString EKycKit::logoUrl() const { return AppConfig::instance().logo().value_or(QString()); }

// An unset ratio becomes an invalid QVariant, which bannerHeight turns back into nullopt.
QVariant EKycKit::logoRatio() const {
  const auto& ratio = AppConfig::instance().logoRatio();
  return ratio ? QVariant(*ratio) : QVariant();
}
QColor EKycKit::errorRed() const { return argb(component_rules::kErrorRed); }
QColor EKycKit::outlineGrey() const { return argb(component_rules::kOutlineGrey); }

double EKycKit::bannerHeight(double screenWidth, const QString& logoUrl, const QVariant& logoRatio) const {
  const std::optional<double> ratio = logoRatio.isValid() && !logoRatio.isNull()
                                          ? std::optional<double>(logoRatio.toDouble())
                                          : std::nullopt;
  return component_rules::bannerHeight(screenWidth, logoUrl, ratio);
}

QString EKycKit::stepTitle(int step) const { return component_rules::stepTitle(step); }

QColor EKycKit::stepCircleColor(int step, int circle, const QColor& brand) const {
  return argb(component_rules::stepCircleColor(step, circle, brand.rgba()));
}

QColor EKycKit::stepConnectorColor(int step, int circle, const QColor& brand) const {
  return argb(component_rules::stepConnectorColor(step, circle, brand.rgba()));
}

bool EKycKit::buttonAcceptsTap(bool isEnable, bool isLoading) const {
  return component_rules::buttonAcceptsTap(isEnable, isLoading);
}

QColor EKycKit::buttonBackground(bool isEnable, const QColor& brand) const {
  return argb(component_rules::buttonBackground(isEnable, brand.rgba()));
}

int EKycKit::dashCount(double width) const { return component_rules::dashCount(width); }

double EKycKit::dashOffset(int dash, int count, double width) const {
  return component_rules::dashOffset(dash, count, width);
}

QString EKycKit::radioIcon(bool isSelected) const { return component_rules::radioIcon(isSelected); }

QColor EKycKit::toastColor(bool error) const {
  return argb(error ? component_rules::kToastError : component_rules::kToastPlain);
}

}  // namespace ekyc
