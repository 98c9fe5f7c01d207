#pragma once

#include "../app/navigation/route.h"
#include "../app/navigation/screen_context.h"

#include <QObject>
#include <QPointer>

class QQuickItem;

namespace ekyc {

class Navigator;

// State of the contract screen: the address of the backend's contract page for this
// applicant. The address carries the token in its query (the web view sends no headers),
// so it is never written to a log.
class EKycContractState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString contractUrl READ contractUrl NOTIFY contractUrlChanged)
  Q_PROPERTY(bool isLoadedContractUrl READ isLoadedContractUrl NOTIFY contractUrlChanged)
  // Shown in the box in place of the page when it cannot be shown; empty otherwise.
  Q_PROPERTY(QString problem READ problem NOTIFY contractUrlChanged)
  Q_PROPERTY(bool canRetry READ canRetry NOTIFY contractUrlChanged)

 public:
  static constexpr const char* kLoadFailed = "Không tải được hợp đồng, vui lòng thử lại";
  static constexpr const char* kNoToken = "Không tìm thấy phiên đăng ký để hiển thị hợp đồng";

  explicit EKycContractState(Navigator& navigator);

  const QString& contractUrl() const { return _contractUrl; }
  bool isLoadedContractUrl() const { return _isLoadedContractUrl; }
  const QString& problem() const { return _problem; }
  bool canRetry() const { return _canRetry; }

  // The base address followed by "contract?token=" and the stored token, nothing between.
  static QString contractUrlOf(const QString& baseUrl, const QString& token);

  // An https page is shown once its server passed the module's TLS checks.
  void loadBaseUrl();
  void showContract(const QString& url);
  // The web view, once made: its certificate errors are judged as the module judges them.
  Q_INVOKABLE void watchWebView(QQuickItem* webView);
  // "Đồng ý": back to the confirmation.
  Q_INVOKABLE void agree();
  // The web view's outcome, for the log (without the address); a page that failed says so
  // in the box, with "Thử lại".
  Q_INVOKABLE void pageLoaded(bool succeeded, const QString& title);
  // "Thử lại": the address is read again and the page loaded anew.
  Q_INVOKABLE void retry();

 signals:
  void contractUrlChanged();

 private:
  QPointer<Navigator> _navigator;
  QString _contractUrl;
  bool _isLoadedContractUrl = false;
  QString _problem;
  bool _canRetry = false;
};

Route makeContractRoute(Navigator& navigator);

}  // namespace ekyc
