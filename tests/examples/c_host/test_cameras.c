#include "test_cameras.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kWidth = 320, kHeight = 240, kRowStride = 336 /* padded rows, as many cameras give */ };

typedef struct camera_run {
  ekyc_camera_stream* stream;
  int rotation;
  atomic_int stop;
  pthread_t thread;
} camera_run;

static atomic_long accepted;
static atomic_long refused;

long test_cameras_frames_accepted(void) { return atomic_load(&accepted); }
long test_cameras_frames_refused(void) { return atomic_load(&refused); }

static const struct {
  const char* name;
  ekyc_lens_direction lens;
  int orientation;
} kCameras[] = {{"c-host-back", EKYC_LENS_BACK, 90}, {"c-host-front", EKYC_LENS_FRONT, 270}};

static int camera_count(void* user_data) {
  (void)user_data;
  return 2;
}

static ekyc_status describe_camera(void* user_data, int index, ekyc_camera_info* info) {
  (void)user_data;
  if (index < 0 || index > 1) return EKYC_INVALID_ARGUMENT;
  snprintf(info->name, sizeof info->name, "%s", kCameras[index].name);
  info->lens_direction = kCameras[index].lens;
  info->sensor_orientation = kCameras[index].orientation;
  return EKYC_OK;
}

static int64_t now_us(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

/* NV21: a luma plane, then one interleaved V/U plane; U and V are views into it. */
static void* film(void* argument) {
  camera_run* run = argument;
  const size_t luma_size = (size_t)kRowStride * kHeight;
  const size_t chroma_size = (size_t)kRowStride * (kHeight / 2);
  uint8_t* luma = malloc(luma_size);
  uint8_t* chroma = malloc(chroma_size);
  /* A phone's camera takes a moment to open; answering at once would leave no time in which
   * the module could release it mid-open, which the conformance run checks. */
  struct timespec opening = {0, 200 * 1000 * 1000};
  nanosleep(&opening, NULL);
  ekyc_camera_opened(run->stream, kWidth, kHeight);
  for (int index = 0; !atomic_load(&run->stop); ++index) {
    for (int row = 0; row < kHeight; ++row) memset(luma + (size_t)row * kRowStride, (row + index) & 0xFF, kRowStride);
    memset(chroma, 128, chroma_size);
    ekyc_frame frame;
    memset(&frame, 0, sizeof frame);
    frame.format = EKYC_PIXEL_YUV420;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.plane_count = 3;
    frame.planes[0] = (ekyc_plane){luma, luma_size, kRowStride, 1};
    frame.planes[1] = (ekyc_plane){chroma + 1, chroma_size - 1, kRowStride, 2}; /* U */
    frame.planes[2] = (ekyc_plane){chroma, chroma_size, kRowStride, 2};         /* V */
    frame.rotation = run->rotation;
    frame.timestamp_us = now_us();
    if (ekyc_camera_push_frame(run->stream, &frame) == EKYC_OK) {
      atomic_fetch_add(&accepted, 1);
    } else {
      atomic_fetch_add(&refused, 1);
      fprintf(stderr, "C HOST: frame refused: %s\n", ekyc_last_error());
    }
    struct timespec pause = {0, 33 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  free(luma);
  free(chroma);
  return NULL;
}

/* Open cameras by stream; the flow opens at most a couple at a time. */
static struct {
  ekyc_camera_stream* stream;
  camera_run* run;
} open_runs[8];
static pthread_mutex_t runs_mutex = PTHREAD_MUTEX_INITIALIZER;

static void remember(ekyc_camera_stream* stream, camera_run* run) {
  pthread_mutex_lock(&runs_mutex);
  for (int i = 0; i < 8; ++i) {
    if (!open_runs[i].stream) {
      open_runs[i].stream = stream;
      open_runs[i].run = run;
      break;
    }
  }
  pthread_mutex_unlock(&runs_mutex);
}

static camera_run* forget(ekyc_camera_stream* stream) {
  camera_run* run = NULL;
  pthread_mutex_lock(&runs_mutex);
  for (int i = 0; i < 8; ++i) {
    if (open_runs[i].stream == stream) {
      run = open_runs[i].run;
      open_runs[i].stream = NULL;
      open_runs[i].run = NULL;
    }
  }
  pthread_mutex_unlock(&runs_mutex);
  return run;
}

static void open_camera(void* user_data, ekyc_camera_stream* stream, const char* camera_name,
                        ekyc_resolution_preset preset) {
  (void)user_data;
  (void)preset;
  int index = -1;
  for (int i = 0; i < 2; ++i) {
    if (strcmp(camera_name, kCameras[i].name) == 0) index = i;
  }
  if (index < 0) {
    ekyc_camera_open_failed(stream, "CameraNotFound", camera_name);
    return;
  }
  camera_run* run = calloc(1, sizeof *run);
  run->stream = stream;
  run->rotation = kCameras[index].orientation;
  if (pthread_create(&run->thread, NULL, film, run) != 0) {
    free(run);
    ekyc_camera_open_failed(stream, "InitializeFailed", "no camera thread");
    return;
  }
  remember(stream, run); /* the stream handle is how close() finds its run again */
}

static ekyc_status start_recording(void* user_data, ekyc_camera_stream* stream, const char* mp4_path) {
  (void)user_data;
  (void)mp4_path;
  ekyc_camera_set_error(stream, "RecordingFailed", "this host records nothing");
  return EKYC_CAMERA_ERROR;
}

static void stop_recording(void* user_data, ekyc_camera_stream* stream) {
  (void)user_data;
  ekyc_camera_recording_finished(stream, EKYC_CAMERA_ERROR, "no recording");
}

static void close_camera(void* user_data, ekyc_camera_stream* stream) {
  (void)user_data;
  camera_run* run = forget(stream);
  if (run) {
    atomic_store(&run->stop, 1);
    pthread_join(run->thread, NULL);
    free(run);
  }
  ekyc_camera_closed(stream);
}

ekyc_camera_adapter test_cameras_adapter(void) {
  ekyc_camera_adapter adapter;
  memset(&adapter, 0, sizeof adapter);
  adapter.camera_count = camera_count;
  adapter.describe_camera = describe_camera;
  adapter.open = open_camera;
  adapter.start_recording = start_recording;
  adapter.stop_recording = stop_recording;
  adapter.close = close_camera;
  return adapter;
}
