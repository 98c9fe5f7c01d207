/* The eKYC module for native hosts, in plain C (Kotlin through JNI, Swift through its C
 * interop, or C itself). Link ekyc::c (find_package(ekyc)).
 *
 * Threads
 *   The screen thread is the thread that called ekyc_module_create. Calls marked
 *   [screen thread] must come from it and answer EKYC_WRONG_THREAD from any other; that
 *   thread must also run the event loop (ekyc_module_run, ekyc_module_process_events, or the
 *   host's own Qt event loop). Calls marked [any thread] may come from any thread at any time.
 *   Callbacks of the host (the host handler, the camera adapter) are made on the screen thread
 *   and must not block it: answer later, from any thread, through the reply functions.
 *
 * Errors
 *   Every call returns an ekyc_status; on anything but EKYC_OK, ekyc_last_error() gives a
 *   message for the calling thread, valid until that thread's next call.
 *
 * Channels
 *   The flow talks to its host over four channels, all through one handler:
 *     "config"  "set_config"  argument null                 answer: a text holding a JSON object
 *     "event"   event name    argument a JSON text           answer ignored
 *     "success" "success"     argument {"data": final JSON}  answer ignored
 *     "close"   "close"       argument {"data": "..."}       answer "true" lets the flow close
 *   The argument arrives as JSON (null, a string, or an object). Every call gets exactly one
 *   answer through ekyc_host_call_reply, ekyc_host_call_fail or ekyc_host_call_not_implemented;
 *   the call handle is gone after it.
 */
#ifndef EKYC_H
#define EKYC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ekyc_status {
  EKYC_OK = 0,
  EKYC_INVALID_ARGUMENT = 1, /* a null pointer, a size out of range, a malformed value */
  EKYC_WRONG_THREAD = 2,     /* a [screen thread] call from another thread */
  EKYC_INVALID_STATE = 3,    /* e.g. started twice, or a camera answer nobody waits for */
  EKYC_START_FAILED = 4,     /* the module's screens did not load */
  EKYC_BAD_FRAME = 5,        /* a frame whose planes do not match its format; dropped */
  EKYC_CAMERA_ERROR = 6      /* an adapter reported a failure */
} ekyc_status;

/* [any thread] The message of the calling thread's last failed call ("" when none). */
const char* ekyc_last_error(void);
/* [any thread] "EKYC_OK", "EKYC_INVALID_ARGUMENT", ... */
const char* ekyc_status_name(ekyc_status status);
/* [any thread] The module's version, e.g. "1.0.4". */
const char* ekyc_version(void);

/* ---- Host channels ---------------------------------------------------------------- */

typedef struct ekyc_host_call ekyc_host_call;

/* Made on the screen thread; must return quickly. */
typedef void (*ekyc_host_handler)(void* user_data, const char* channel, const char* method,
                                  const char* argument_json, ekyc_host_call* call);

/* [any thread] Answers the call with a text (UTF-8; NULL for no value). */
ekyc_status ekyc_host_call_reply(ekyc_host_call* call, const char* value);
/* [any thread] Answers the call with an error. */
ekyc_status ekyc_host_call_fail(ekyc_host_call* call, const char* code, const char* message);
/* [any thread] The host has no handler for this method. */
ekyc_status ekyc_host_call_not_implemented(ekyc_host_call* call);

/* ---- Cameras ---------------------------------------------------------------------- */

typedef enum ekyc_lens_direction {
  EKYC_LENS_FRONT = 0,
  EKYC_LENS_BACK = 1,
  EKYC_LENS_EXTERNAL = 2
} ekyc_lens_direction;

typedef struct ekyc_camera_info {
  char name[128];                     /* unique per camera, UTF-8 */
  int lens_direction;                 /* an ekyc_lens_direction */
  int sensor_orientation;             /* 0, 90, 180 or 270: clockwise turn to stand upright */
} ekyc_camera_info;

/* Sensor sizes: low 320x240, medium 640x480, high 1280x720, very high 1920x1080, ultra high
 * and max 3840x2160 (or the largest the camera has). The flow asks for medium or high. */
typedef enum ekyc_resolution_preset {
  EKYC_PRESET_LOW = 0,
  EKYC_PRESET_MEDIUM = 1,
  EKYC_PRESET_HIGH = 2,
  EKYC_PRESET_VERY_HIGH = 3,
  EKYC_PRESET_ULTRA_HIGH = 4,
  EKYC_PRESET_MAX = 5
} ekyc_resolution_preset;

typedef enum ekyc_pixel_format {
  /* Three planes Y, U, V (Android's YUV_420_888; I420, NV12 and NV21 alike): plane 0 with
   * pixel stride 1, planes 1 and 2 with pixel stride 1 (planar) or 2 (interleaved). */
  EKYC_PIXEL_YUV420 = 1,
  /* One plane, 4 bytes per pixel in the order B, G, R, A (iOS's kCVPixelFormatType_32BGRA). */
  EKYC_PIXEL_BGRA8888 = 2
} ekyc_pixel_format;

typedef struct ekyc_plane {
  const uint8_t* data;
  size_t size;      /* bytes readable from data: at least up to the plane's last valid byte */
  int row_stride;   /* bytes from one row to the next */
  int pixel_stride; /* bytes from one sample to the next in a row */
} ekyc_plane;

typedef struct ekyc_frame {
  int format; /* an ekyc_pixel_format */
  int width;  /* pixels, as the sensor delivers them (not turned) */
  int height;
  int plane_count; /* 3 for YUV 4:2:0, 1 for BGRA */
  ekyc_plane planes[3];
  int rotation; /* clockwise degrees to stand upright: the sensor orientation for YUV frames
                   (as Android delivers them), 0 for upright BGRA frames (as iOS delivers them) */
  int64_t timestamp_us; /* capture time on the camera's clock; increases from frame to frame */
} ekyc_frame;

/* One open camera, from the adapter's open() to its ekyc_camera_closed(). */
typedef struct ekyc_camera_stream ekyc_camera_stream;

/* What a host's camera code provides. Every function is called on the screen thread and
 * must return quickly; a slow step (opening, finishing a file, closing) answers later, from
 * any thread, through the ekyc_camera_* functions below. The struct is copied at create;
 * user_data must stay valid until every stream given to open() has been closed. */
typedef struct ekyc_camera_adapter {
  void* user_data;
  /* The cameras, in the phone's order (back first, then front, as the flow expects). */
  int (*camera_count)(void* user_data);
  ekyc_status (*describe_camera)(void* user_data, int index, ekyc_camera_info* info);
  /* Opens the camera and starts delivering frames: answer ekyc_camera_opened or
   * ekyc_camera_open_failed. Whatever it answers, close() follows once. */
  void (*open)(void* user_data, ekyc_camera_stream* stream, const char* camera_name,
               ekyc_resolution_preset preset);
  /* Starts recording the frames, without sound, into an MP4 file at this path. A failure
   * returns EKYC_CAMERA_ERROR (message through ekyc_camera_set_error). */
  ekyc_status (*start_recording)(void* user_data, ekyc_camera_stream* stream, const char* mp4_path);
  /* Finishes the file: answer ekyc_camera_recording_finished. */
  void (*stop_recording)(void* user_data, ekyc_camera_stream* stream);
  /* Stops the camera (an unfinished recording is abandoned): answer ekyc_camera_closed once
   * nothing of it runs any more. */
  void (*close)(void* user_data, ekyc_camera_stream* stream);
} ekyc_camera_adapter;

/* [any thread] The camera is open; the sensor's frame size, before the rotation. */
ekyc_status ekyc_camera_opened(ekyc_camera_stream* stream, int sensor_width, int sensor_height);
/* [any thread] The camera did not open (code e.g. "CameraAccessDenied"). */
ekyc_status ekyc_camera_open_failed(ekyc_camera_stream* stream, const char* code, const char* message);
/* [any thread] One frame, between ekyc_camera_opened and close(). The data is copied before
 * the call returns; the buffers go back to the camera right after. A frame that does not
 * match its format is dropped with EKYC_BAD_FRAME and a message saying why. */
ekyc_status ekyc_camera_push_frame(ekyc_camera_stream* stream, const ekyc_frame* frame);
/* [any thread] The camera broke while it ran (taken away, a device error). */
ekyc_status ekyc_camera_push_failure(ekyc_camera_stream* stream, const char* code, const char* message);
/* [any thread] Answer to stop_recording: EKYC_OK when the file is complete. */
ekyc_status ekyc_camera_recording_finished(ekyc_camera_stream* stream, ekyc_status status, const char* message);
/* [any thread] Answer to close(). The stream handle is gone after it. */
ekyc_status ekyc_camera_closed(ekyc_camera_stream* stream);
/* [screen thread, inside start_recording] The message of a failure it returns. */
void ekyc_camera_set_error(ekyc_camera_stream* stream, const char* code, const char* message);

/* ---- The module ------------------------------------------------------------------- */

typedef struct ekyc_module ekyc_module;

/* Called on the screen thread when the flow asks to be left (after "close" answered "true",
 * or the system back action where the flow leaves at once). */
typedef void (*ekyc_exit_handler)(void* user_data);

/* Versions: members are only ever added at the end. A host built against an earlier header
 * passes its smaller struct_size; the members it does not know take their defaults. */
typedef struct ekyc_options {
  size_t struct_size; /* sizeof(ekyc_options): set by ekyc_options_init */
  ekyc_host_handler host_handler; /* required */
  void* host_user_data;
  const ekyc_camera_adapter* camera_adapter; /* required; copied */
  ekyc_exit_handler exit_handler;            /* optional */
  void* exit_user_data;
  int screen_width;   /* points; default 390 */
  int screen_height;  /* points; default 844 */
  double bottom_inset; /* home-indicator height in points, not negative; default 0 */
  const char* model_asset_root;   /* folder holding models/ (ekyc_MODEL_ASSET_ROOT); NULL: the build's */
  const char* default_logo_url;   /* logo when the host sends none; NULL: the build's address */
  const char* backend_base_url;   /* development and tests: the backend at this address for
                                     every environment ("http://127.0.0.1:8080/"); NULL: the build's */
  /* TLS towards the backend (its requests, contract page and pictures alike). */
  const char* ca_bundle_path;     /* PEM file of the trusted certificate authorities; NULL: the system's */
  const char* const* pinned_public_keys; /* base64 SHA-256 of the backend's public key
                                            (SubjectPublicKeyInfo), "sha256//" in front optional;
                                            with pins any other key is refused */
  int pinned_public_key_count;
  int allow_cleartext;            /* development only: plain http:// to a backend outside this
                                     machine (loopback needs no switch); default 0 */
  /* Added after the first release; a host of that release gets 0. */
  double top_inset; /* status bar or notch height in points, not negative; default 0 */
} ekyc_options;

/* The first release's size of ekyc_options (up to allow_cleartext): the smallest struct_size
 * accepted. */
#define EKYC_OPTIONS_MIN_SIZE offsetof(ekyc_options, top_inset)

/* [any thread] Fills the defaults. */
void ekyc_options_init(ekyc_options* options);

/* [the thread that becomes the screen thread] Makes the module. Creates the application
 * object when the process has none yet (a C host; a Qt host makes its own first). */
ekyc_status ekyc_module_create(const ekyc_options* options, ekyc_module** module);
/* [screen thread] Lists the cameras, lays out the screens and opens step 1. Once. */
ekyc_status ekyc_module_start(ekyc_module* module);
/* [screen thread] Runs the event loop for about this many milliseconds (0: what is due). */
ekyc_status ekyc_module_process_events(ekyc_module* module, int milliseconds);
/* [screen thread] Runs the event loop until the flow asks to be left. */
ekyc_status ekyc_module_run(ekyc_module* module);
/* [screen thread] Ends the flow and frees the module; cameras are released. NULL is fine. */
ekyc_status ekyc_module_end(ekyc_module* module);

#ifdef __cplusplus
}
#endif

#endif /* EKYC_H */
