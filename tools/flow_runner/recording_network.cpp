#include "recording_network.h"

#include "loopback_guard.h"
#include "run_recorder.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace ekyc::flow {
namespace {

class RecordingNetworkAccessManager : public QNetworkAccessManager {
 public:
  RecordingNetworkAccessManager(QPointer<RunRecorder> recorder, bool localOnly, QObject* parent)
      : QNetworkAccessManager(parent), _recorder(std::move(recorder)), _localOnly(localOnly) {}

 protected:
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override {
    QNetworkReply* reply = _localOnly ? testing::refuseUnlessLocal(operation, request, this) : nullptr;
    if (!reply) reply = QNetworkAccessManager::createRequest(operation, request, data);
    const QString method = operation == PostOperation ? QStringLiteral("POST") : QStringLiteral("GET");
    const QString address = request.url().toString();
    QPointer<RunRecorder> recorder = _recorder;
    const quint64 id = RunRecorder::nextLoadId();
    if (recorder) {
      QMetaObject::invokeMethod(recorder, [recorder, id, method, address] {
        if (recorder) recorder->recordLoadStarted(id, QStringLiteral("picture"), method, address);
      });
    }
    connect(reply, &QNetworkReply::finished, reply, [recorder, id, reply] {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const QString error = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
      if (!recorder) return;
      QMetaObject::invokeMethod(recorder, [recorder, id, status, error] {
        if (recorder) recorder->recordLoadFinished(id, status, error);
      });
    });
    return reply;
  }

 private:
  QPointer<RunRecorder> _recorder;
  bool _localOnly;
};

}  // namespace

QNetworkAccessManager* RecordingNetworkFactory::create(QObject* parent) {
  return new RecordingNetworkAccessManager(_recorder, _localOnly, parent);
}

}  // namespace ekyc::flow
