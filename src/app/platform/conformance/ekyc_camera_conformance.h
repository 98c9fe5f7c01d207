/* The camera conformance suite over a C host's camera adapter (ekyc.h): runs every case on
 * cameras made from the adapter and prints one line per case ("PASS ..." or "FAIL ...: why"),
 * then "N passed, N failed". Link ekyc::camera_conformance. [the screen thread: the thread
 * that made the module, or any thread in a process without one, which then becomes it] */
#ifndef EKYC_CAMERA_CONFORMANCE_H
#define EKYC_CAMERA_CONFORMANCE_H

#include "ekyc.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ekyc_line_printer)(void* user_data, const char* line);

/* The number of failed cases (0: the adapter conforms), or -1 without an adapter or with a
 * case name that does not exist. `cases` names the cases to run (case_count of them);
 * NULL runs all: StreamsFramesTheLibraryTakes, KeepsItsFrameRate, ReleasesOnceAndForAll,
 * SwitchesCamerasBackAndForth, RecordsAPlayableMp4, ReleaseDuringInitialiseClosesTheCamera,
 * DestroyingTheControllerDuringInitialiseIsSafe, AConsumerMayReleaseTheCameraFromItsOwnCall,
 * StreamOrRecordBeforeInitialiseIsAnError, AFailedInitialiseLeavesNothingOpen (opens a camera
 * named "no-such-camera", which must fail). A NULL printer prints to standard output. */
int ekyc_camera_conformance_run(const ekyc_camera_adapter* adapter, const char* const* cases, int case_count,
                                ekyc_line_printer print, void* user_data);

#ifdef __cplusplus
}
#endif

#endif /* EKYC_CAMERA_CONFORMANCE_H */
