#ifndef C_HOST_TEST_CAMERAS_H
#define C_HOST_TEST_CAMERAS_H

#include <ekyc.h>

/* A back camera (sensor at 90 degrees) and a front camera (270 degrees) that film a grey
 * ramp: each open camera is a thread that pushes NV21 frames with padded rows, 30 a
 * second, with their timestamps. Recordings are refused (this host records nothing). */
ekyc_camera_adapter test_cameras_adapter(void);

/* Frames the cameras pushed and the module accepted, and refused, since the start. */
long test_cameras_frames_accepted(void);
long test_cameras_frames_refused(void);

#endif
