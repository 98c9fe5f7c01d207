#include "flow_exit.h"

#include "../navigation/navigator.h"
#include "../platform/operating_system.h"
#include "host_channels.h"

namespace ekyc {

QCoro::Task<void> leaveFlowFromStepOne(QPointer<Navigator> navigator) {
  if (currentOperatingSystem() == OperatingSystem::iOS) {
    const bool mayClose = co_await HostChannels::requestClose();
    if (!mayClose) co_return;
  }
  if (navigator) navigator->exitFlow();
}

}  // namespace ekyc
