#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

namespace ekyc {

// What the component views bind to: the configured brand colour and logo, and the
// components' rules. QML computes nothing itself.
class EKycKit : public QObject {
  Q_OBJECT
  Q_PROPERTY(QColor brandColor READ brandColor NOTIFY configChanged)
  Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY configChanged)
  Q_PROPERTY(QVariant logoRatio READ logoRatio NOTIFY configChanged)
  Q_PROPERTY(QString bundledLogoUrl READ bundledLogoUrl CONSTANT)
  Q_PROPERTY(QColor errorRed READ errorRed CONSTANT)
  Q_PROPERTY(QColor outlineGrey READ outlineGrey CONSTANT)
  Q_PROPERTY(QString mediumFamily READ mediumFamily CONSTANT)
  Q_PROPERTY(QString semiboldFamily READ semiboldFamily CONSTANT)
  Q_PROPERTY(QString boldFamily READ boldFamily CONSTANT)

 public:
  // One for the process; it follows AppConfig's changes.
  static EKycKit& instance();

  QColor brandColor() const;
  QString logoUrl() const;
  QVariant logoRatio() const;  // null when none is configured
  // Shown in the banner when the configured logo cannot be loaded (offline, bad address).
  QString bundledLogoUrl() const { return QStringLiteral("qrc:/assets/images/logo_default.png"); }
  QColor errorRed() const;
  QColor outlineGrey() const;
  QString mediumFamily() const { return QStringLiteral("svn_gilroy_medium"); }
  QString semiboldFamily() const { return QStringLiteral("svn_gilroy_semibold"); }
  QString boldFamily() const { return QStringLiteral("svn_gilroy_bold"); }

  // Views pass the configured values in, so their bindings follow configuration changes.
  Q_INVOKABLE double bannerHeight(double screenWidth, const QString& logoUrl, const QVariant& logoRatio) const;
  Q_INVOKABLE QString stepTitle(int step) const;
  Q_INVOKABLE QColor stepCircleColor(int step, int circle, const QColor& brand) const;
  Q_INVOKABLE QColor stepConnectorColor(int step, int circle, const QColor& brand) const;
  Q_INVOKABLE bool buttonAcceptsTap(bool isEnable, bool isLoading) const;
  Q_INVOKABLE QColor buttonBackground(bool isEnable, const QColor& brand) const;
  Q_INVOKABLE int dashCount(double width) const;
  Q_INVOKABLE double dashOffset(int dash, int count, double width) const;
  Q_INVOKABLE QString radioIcon(bool isSelected) const;
  Q_INVOKABLE QColor toastColor(bool error) const;

 signals:
  void configChanged();

 private:
  EKycKit();
};

}  // namespace ekyc
