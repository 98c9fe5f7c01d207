#pragma once

#include "screen_walk.h"

namespace ekyc::flow {

// The liveness instruction: the front camera is given the scenario's face scene (a photo
// file), then "start" opens the video screen.
QString walkLivenessInstructionScreen(WalkContext& context);

// The video screen: waits for the camera and for the face to be judged usable, records
// (7 s, in real time), and waits until the upload's answer leads away. A screenshot per
// state: the camera with its guidance, the record button enabled, the countdown, processing.
QString walkLivenessScreen(WalkContext& context);

// The video's refusal (or no reply): its message goes into the notes, then "Thử lại" brings
// the camera back for another recording.
QString walkVideoErrorDialog(WalkContext& context);
// Too many refused videos: "Đóng" leads back to step 1, from where the applicant registers
// again and resumes at the video.
QString walkTooManyVideosDialog(WalkContext& context);

}  // namespace ekyc::flow
