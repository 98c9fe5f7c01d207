#pragma once

#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>

namespace ekyc::flow {

class RunRecorder;

// The screens' own network access (card pictures, the logo), each request written into the
// run's record with its status and time. The screens load pictures on threads of their own:
// the record is written on the recorder's thread. `localOnly` refuses every host outside this
// machine, as the runner's tests must.
class RecordingNetworkFactory : public QQmlNetworkAccessManagerFactory {
 public:
  RecordingNetworkFactory(RunRecorder& recorder, bool localOnly) : _recorder(&recorder), _localOnly(localOnly) {}

  QNetworkAccessManager* create(QObject* parent) override;

 private:
  QPointer<RunRecorder> _recorder;
  bool _localOnly;
};

}  // namespace ekyc::flow
