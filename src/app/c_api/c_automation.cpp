#include "../automation/screen_automation.h"
#include "c_errors.h"
#include "c_module.h"
#include "ekyc_automation.h"

#include <cstring>

using ekyc::c_api::checkScreenThread;
using ekyc::c_api::fail;
using ekyc::c_api::succeed;

namespace {

// The module, started, on its screen thread, with its automation; null with the status set.
ekyc::ScreenAutomation* automationOf(ekyc_module* module, ekyc_status* status) {
  *status = checkScreenThread(module);
  if (*status != EKYC_OK) return nullptr;
  if (!module->started || !module->module->window()) {
    *status = fail(EKYC_INVALID_STATE, "the module was not started");
    return nullptr;
  }
  if (!module->automation) module->automation = std::make_unique<ekyc::ScreenAutomation>(module->module.get());
  return module->automation.get();
}

ekyc_status result(bool done, const std::string& what) { return done ? succeed() : fail(EKYC_INVALID_STATE, what); }

}  // namespace

extern "C" ekyc_status ekyc_automation_wait_for_item(ekyc_module* module, const char* objectName, int timeoutMs) {
  ekyc_status status;
  auto* automation = automationOf(module, &status);
  if (!automation) return status;
  if (!objectName) return fail(EKYC_INVALID_ARGUMENT, "no item name");
  return result(automation->waitForItem(QString::fromUtf8(objectName), timeoutMs),
                std::string("no item \"") + objectName + "\" in time");
}

extern "C" ekyc_status ekyc_automation_wait_for_screen(ekyc_module* module, const char* screenName, int timeoutMs) {
  ekyc_status status;
  auto* automation = automationOf(module, &status);
  if (!automation) return status;
  if (!screenName) return fail(EKYC_INVALID_ARGUMENT, "no screen name");
  const QString wanted = QString::fromUtf8(screenName);
  auto& navigator = module->module->navigator();
  const bool shown = automation->waitFor([&] { return navigator.topName() == wanted; }, timeoutMs);
  return result(shown, "the screen " + wanted.toStdString() + " did not come (on top: " +
                           navigator.topName().toStdString() + ")");
}

extern "C" ekyc_status ekyc_automation_top_screen(ekyc_module* module, char* buffer, size_t size) {
  ekyc_status status;
  if (!automationOf(module, &status)) return status;
  if (!buffer || size == 0) return fail(EKYC_INVALID_ARGUMENT, "no buffer");
  const QByteArray name = module->module->navigator().topName().toUtf8();
  const size_t length = std::min(size - 1, static_cast<size_t>(name.size()));
  std::memcpy(buffer, name.constData(), length);
  buffer[length] = '\0';
  return succeed();
}

extern "C" ekyc_status ekyc_automation_tap(ekyc_module* module, const char* objectName) {
  ekyc_status status;
  auto* automation = automationOf(module, &status);
  if (!automation) return status;
  if (!objectName) return fail(EKYC_INVALID_ARGUMENT, "no item name");
  return result(automation->tap(QString::fromUtf8(objectName)), std::string("no item \"") + objectName + "\" to tap");
}

extern "C" ekyc_status ekyc_automation_tap_outside(ekyc_module* module) {
  ekyc_status status;
  auto* automation = automationOf(module, &status);
  if (!automation) return status;
  return result(automation->tapOutside(), "no window");
}

extern "C" ekyc_status ekyc_automation_type(ekyc_module* module, const char* objectName, const char* text) {
  ekyc_status status;
  auto* automation = automationOf(module, &status);
  if (!automation) return status;
  if (!objectName || !text) return fail(EKYC_INVALID_ARGUMENT, "an item name and a text are needed");
  return result(automation->type(QString::fromUtf8(objectName), QString::fromUtf8(text)),
                std::string("no item \"") + objectName + "\" to type into");
}

extern "C" ekyc_status ekyc_automation_screenshot(ekyc_module* module, const char* pngPath) {
  ekyc_status status;
  auto* automation = automationOf(module, &status);
  if (!automation) return status;
  if (!pngPath) return fail(EKYC_INVALID_ARGUMENT, "no path");
  return result(automation->screenshot(QString::fromUtf8(pngPath)), std::string("could not write ") + pngPath);
}
