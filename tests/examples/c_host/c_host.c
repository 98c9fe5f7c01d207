/* A native host in plain C: starts the reference backend on a free loopback port, opens
 * the module through ekyc.h with its own host handler and cameras, and walks step 1 and
 * the OTP with ekyc_automation.h. Exit code 0 when the flow reached the step after the OTP.
 *   ekyc_c_host <reference backend executable> [screenshot.png] */
#include "backend.h"
#include "test_cameras.h"

#include <ekyc.h>
#include <ekyc_automation.h>
#include <ekyc_camera_conformance.h>

#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const char kOtp[] = "246810";
static atomic_int config_answered;
static atomic_int events_seen;

#define CHECK(call)                                                                              \
  do {                                                                                           \
    const ekyc_status status_ = (call);                                                          \
    if (status_ != EKYC_OK) {                                                                    \
      fprintf(stderr, "C HOST: %s failed: %s: %s\n", #call, ekyc_status_name(status_), ekyc_last_error()); \
      failed = 1;                                                                                \
      goto done;                                                                                 \
    }                                                                                            \
  } while (0)

/* The configuration is answered a little later from another thread, as a phone's host
 * answers after its own lookup. */
static void* answer_config(void* argument) {
  struct timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, NULL);
  const char* config = "{\"partner_code\": \"C-HOST\", \"color\": \"#1E9F5A\", \"env\": \"dev\"}";
  if (ekyc_host_call_reply((ekyc_host_call*)argument, config) == EKYC_OK) atomic_store(&config_answered, 1);
  return NULL;
}

static void on_host_call(void* user_data, const char* channel, const char* method, const char* argument_json,
                         ekyc_host_call* call) {
  (void)user_data;
  if (strcmp(channel, "config") == 0 && strcmp(method, "set_config") == 0) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, answer_config, call) == 0) {
      pthread_detach(thread);
    } else {
      ekyc_host_call_fail(call, "busy", "no thread");
    }
  } else if (strcmp(channel, "event") == 0) {
    atomic_fetch_add(&events_seen, 1);
    printf("C HOST: event %s %s\n", method, argument_json);
    ekyc_host_call_reply(call, NULL);
  } else if (strcmp(channel, "close") == 0) {
    ekyc_host_call_reply(call, "true");
  } else if (strcmp(channel, "success") == 0) {
    ekyc_host_call_reply(call, NULL);
  } else {
    ekyc_host_call_not_implemented(call);
  }
}

typedef struct wrong_thread_check {
  ekyc_module* module;
  ekyc_status status;
} wrong_thread_check;

static void* start_from_elsewhere(void* argument) {
  wrong_thread_check* check = argument;
  check->status = ekyc_module_start(check->module);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: ekyc_c_host <reference backend executable> [screenshot.png]\n");
    return 2;
  }
  int failed = 0;
  ekyc_module* module = NULL;
  backend server;
  if (backend_start(&server, argv[1], kOtp) != 0) {
    fprintf(stderr, "C HOST: the reference backend did not start\n");
    return 1;
  }
  char base_url[64];
  snprintf(base_url, sizeof base_url, "http://127.0.0.1:%d/", server.port);
  printf("C HOST: module %s, backend at %s\n", ekyc_version(), base_url);

  const ekyc_camera_adapter cameras = test_cameras_adapter();
  ekyc_options options;
  ekyc_options_init(&options);
  options.host_handler = on_host_call;
  options.camera_adapter = &cameras;
  options.model_asset_root = EKYC_HOST_MODEL_ROOT;
  options.default_logo_url = "qrc:/assets/images/logo_default.png";
  options.backend_base_url = base_url;
  options.top_inset = 47;    /* a notch: the screens inside the safe area lay out below it */
  options.bottom_inset = 34; /* the home indicator */

  /* Errors come back as codes with a message. */
  ekyc_options broken = options;
  broken.host_handler = NULL;
  if (ekyc_module_create(&broken, &module) != EKYC_INVALID_ARGUMENT || strlen(ekyc_last_error()) == 0) {
    fprintf(stderr, "C HOST: options without a host handler were not refused\n");
    failed = 1;
    goto done;
  }
  broken = options;
  broken.pinned_public_key_count = 1; /* and no keys */
  if (ekyc_module_create(&broken, &module) != EKYC_INVALID_ARGUMENT || strlen(ekyc_last_error()) == 0) {
    fprintf(stderr, "C HOST: a pin count without pins was not refused\n");
    failed = 1;
    goto done;
  }

  CHECK(ekyc_module_create(&options, &module));
  wrong_thread_check check = {module, EKYC_OK};
  pthread_t other;
  pthread_create(&other, NULL, start_from_elsewhere, &check);
  pthread_join(other, NULL);
  if (check.status != EKYC_WRONG_THREAD) {
    fprintf(stderr, "C HOST: a start from another thread answered %s\n", ekyc_status_name(check.status));
    failed = 1;
    goto done;
  }
  CHECK(ekyc_module_start(module));

  /* Step 1: phone number and ID number, then "Tiếp tục". */
  CHECK(ekyc_automation_wait_for_screen(module, "EKycStepOne", 10000));
  CHECK(ekyc_automation_wait_for_item(module, "stepOne.phone.input", 10000));
  CHECK(ekyc_automation_type(module, "stepOne.phone.input", "0912345678"));
  CHECK(ekyc_automation_type(module, "stepOne.idNumber.input", "079203001234"));
  CHECK(ekyc_automation_tap_outside(module));
  CHECK(ekyc_automation_tap(module, "stepOne.submit"));

  /* The OTP the development backend accepts, then "Tiếp tục". */
  CHECK(ekyc_automation_wait_for_screen(module, "EKycOtp", 20000));
  CHECK(ekyc_automation_wait_for_item(module, "otp.box0", 10000));
  CHECK(ekyc_automation_type(module, "otp.box0", kOtp));
  CHECK(ekyc_automation_tap(module, "otp.confirm"));
  CHECK(ekyc_automation_wait_for_screen(module, "EKycStepTwo", 20000));
  if (argc > 2) CHECK(ekyc_automation_screenshot(module, argv[2]));

  /* The cameras themselves, through the conformance suite: every case but the recording
   * (this host records nothing) and the frame rate. The rate of these software cameras on a
   * machine busy with the rest of the test suite measures the machine (their thread got 11
   * frames/s under load), not the adapter; a phone's adapter is measured on the phone. */
  static const char* const kCases[] = {"StreamsFramesTheLibraryTakes", "ReleasesOnceAndForAll",
                                       "SwitchesCamerasBackAndForth", "ReleaseDuringInitialiseClosesTheCamera",
                                       "DestroyingTheControllerDuringInitialiseIsSafe",
                                       "AConsumerMayReleaseTheCameraFromItsOwnCall",
                                       "StreamOrRecordBeforeInitialiseIsAnError", "AFailedInitialiseLeavesNothingOpen"};
  const int camera_failures =
      ekyc_camera_conformance_run(&cameras, kCases, (int)(sizeof kCases / sizeof kCases[0]), NULL, NULL);
  if (camera_failures != 0) {
    fprintf(stderr, "C HOST: the cameras failed %d conformance cases\n", camera_failures);
    failed = 1;
  }
  if (test_cameras_frames_accepted() == 0 || test_cameras_frames_refused() != 0) {
    fprintf(stderr, "C HOST: the module took %ld frames and refused %ld\n", test_cameras_frames_accepted(),
            test_cameras_frames_refused());
    failed = 1;
  }
  if (!atomic_load(&config_answered)) {
    fprintf(stderr, "C HOST: the module never asked for the configuration\n");
    failed = 1;
  }
  printf("C HOST: step 1 and the OTP done; %d events; camera frames accepted %ld, refused %ld\n",
         atomic_load(&events_seen), test_cameras_frames_accepted(), test_cameras_frames_refused());

done:
  if (module) {
    char top[64] = "";
    ekyc_automation_top_screen(module, top, sizeof top);
    if (failed) fprintf(stderr, "C HOST: stopped on the screen %s\n", top);
    ekyc_module_end(module);
  }
  backend_stop(&server);
  return failed;
}
