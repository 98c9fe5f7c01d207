#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariant>

namespace ekyc {

class EKycStepOneNotifier;

// Asks the host for its configuration and stores it (AppConfig and the partner code).
// Resolves to true when the host answered, so the caller rebuilds its screen; a failed
// channel call resolves to false and changes nothing. A notifier gone meanwhile stores nothing.
QCoro::Task<bool> getConfig(QPointer<EKycStepOneNotifier> stepOne);

// Reads one "set_config" answer into the configuration. A malformed answer is logged and
// leaves what is stored as it was.
void applyConfigAnswer(const QVariant& answer, EKycStepOneNotifier& stepOne);

}  // namespace ekyc
