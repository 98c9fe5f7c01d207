#pragma once

#include "../automation/screen_automation.h"
#include "../ekyc_module.h"
#include "c_camera_facility.h"
#include "c_host_bridge.h"
#include "ekyc.h"

#include <QThread>

#include <memory>

// One module made through the C interface, with the host and cameras it adapts.
struct ekyc_module {
  QThread* screenThread = nullptr;
  std::unique_ptr<ekyc::c_api::CHostBridge> host;
  std::unique_ptr<ekyc::c_api::CCameraFacility> cameras;
  std::unique_ptr<ekyc::EKycModule> module;
  std::unique_ptr<ekyc::ScreenAutomation> automation;  // made by the first ekyc_automation_* call
  ekyc_exit_handler exitHandler = nullptr;
  void* exitUserData = nullptr;
  bool started = false;
  bool exited = false;
};

namespace ekyc::c_api {

// A C host has no application object of its own: made once per process when missing.
void ensureApplication();

// EKYC_OK when the module exists and this is its screen thread; the failure otherwise.
ekyc_status checkScreenThread(const ekyc_module* module);

}  // namespace ekyc::c_api
