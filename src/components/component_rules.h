#pragma once

#include "../app/app_config.h"

#include <QString>

#include <optional>

namespace ekyc::component_rules {

inline constexpr Argb kInactiveCircle = 0xFFD0D0D0;
inline constexpr Argb kInactiveConnector = 0xFFA7ADB2;
inline constexpr Argb kDisabledButton = 0x4CC4C4C4;
inline constexpr Argb kErrorRed = 0xFFE10700;
inline constexpr Argb kOutlineGrey = 0xFFC4C4C4;
inline constexpr Argb kToastError = 0xB2E10700;
inline constexpr Argb kToastPlain = 0xB2000000;
inline constexpr double kDashLength = 5;
inline constexpr int kToastMilliseconds = 1200;

// Banner: screen width ÷ logo ratio + 8 (ratio 3 when none or not above 0); 0 without a logo.
double bannerHeight(double screenWidth, const QString& logo, std::optional<double> logoRatio);

// Step indicator for steps 1..5.
QString stepTitle(int step);
bool isStepActive(int step, int circle);
Argb stepCircleColor(int step, int circle, Argb brand);
// Colour of the connector line leading to `circle` (2..5).
Argb stepConnectorColor(int step, int circle, Argb brand);

// Primary button.
bool buttonAcceptsTap(bool isEnable, bool isLoading);
Argb buttonBackground(bool isEnable, Argb brand);

// Dashed separator: floor(width ÷ 10) dashes from edge to edge.
int dashCount(double width);
double dashOffset(int dash, int count, double width);

QString radioIcon(bool isSelected);

}  // namespace ekyc::component_rules
