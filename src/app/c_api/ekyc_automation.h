/* Headless UI automation of a module made with ekyc.h, for a host's own tests: items are
 * found by their objectName (the names the module's screens give their controls, e.g.
 * "stepOne.phone.input", "stepOne.submit", "otp.box0", "otp.confirm"), tapped and typed
 * into; screens are named as on the module's navigation stack ("EKycStepOne", ...).
 * Link ekyc::automation. Every call: [screen thread]; EKYC_INVALID_STATE when the item or
 * screen is not there (in time). */
#ifndef EKYC_AUTOMATION_H
#define EKYC_AUTOMATION_H

#include "ekyc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Waits until a visible item with this name is on screen. */
ekyc_status ekyc_automation_wait_for_item(ekyc_module* module, const char* object_name, int timeout_ms);
/* Waits until this screen stands on top of the navigation stack. */
ekyc_status ekyc_automation_wait_for_screen(ekyc_module* module, const char* screen_name, int timeout_ms);
/* The name of the screen on top, copied into buffer (cut to size - 1 bytes). */
ekyc_status ekyc_automation_top_screen(ekyc_module* module, char* buffer, size_t size);
/* A tap in the middle of the item. */
ekyc_status ekyc_automation_tap(ekyc_module* module, const char* object_name);
/* A tap where screens keep no control: takes the keyboard focus away. */
ekyc_status ekyc_automation_tap_outside(ekyc_module* module);
/* Taps the field, then types the UTF-8 text key by key. */
ekyc_status ekyc_automation_type(ekyc_module* module, const char* object_name, const char* text);
/* Writes the window as a PNG. */
ekyc_status ekyc_automation_screenshot(ekyc_module* module, const char* png_path);

#ifdef __cplusplus
}
#endif

#endif /* EKYC_AUTOMATION_H */
