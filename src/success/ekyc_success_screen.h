#pragma once

#include "../apis/models/response/finish_response_model.h"
#include "../app/navigation/route.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace ekyc {

class EKycStepFourNotifier;
class NotifierRegistry;

// State of the success summary: the finish record, the rows it shows, the help link and
// the hand-over of the record to the host.
class EKycSuccessState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(bool isLoadedBaseUrl READ isLoadedBaseUrl NOTIFY baseUrlChanged)

 public:
  static constexpr const char* kCannotOpenLink = "Lỗi không tìm thấy Đường dẫn";

  EKycSuccessState(EKycStepFourNotifier& notifier, FinishResponseModel data);

  const FinishResponseModel& data() const { return _data; }
  const QString& baseUrl() const { return _baseUrl; }
  bool isLoadedBaseUrl() const { return _isLoadedBaseUrl; }
  // The summary rows in order, each {label, value, colour: "plain"|"brand"|"red"} or
  // {separator: true}; rows whose condition fails are left out.
  QVariantList rows() const;

  void loadBaseUrl();
  void logEventFrom41();
  Q_INVOKABLE void openSupportLink();
  // Sends the finish record over the "success" channel; every press sends it again.
  Q_INVOKABLE void successReturn();

 signals:
  void baseUrlChanged();

 private:
  QPointer<EKycStepFourNotifier> _notifier;
  FinishResponseModel _data;
  QString _baseUrl;
  bool _isLoadedBaseUrl = false;
};

Route makeSuccessRoute(NotifierRegistry& notifiers, const QVariantMap& arguments);

}  // namespace ekyc
