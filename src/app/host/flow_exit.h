#pragma once

#include <QCoroTask>
#include <QPointer>

namespace ekyc {

class Navigator;

// The step 1 back action. On iOS the host is asked over "close" and the flow is left only
// when it answers "true"; elsewhere the flow is left at once.
QCoro::Task<void> leaveFlowFromStepOne(QPointer<Navigator> navigator);

}  // namespace ekyc
