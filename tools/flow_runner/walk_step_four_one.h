#pragma once

#include "flow_walk.h"

#include <QString>

namespace ekyc::flow {

// Posts a JSON body to the backend; the reply body, or an empty one when the request failed.
QByteArray postJson(const QString& url, const QByteArray& body);

// Asks the reference backend (started with --admin) to put the applicant with this ID
// number at a step, as a resumed application would stand.
bool moveLead(const QString& backendUrl, const QString& pid, const QString& lastStep);

// Reaches step 4.1 the way a resumed applicant does (a separate applicant, registered, moved
// to the step code that leads to 4.1, registered again) and fills it in: an empty submit
// first, a province found by search, both addresses, a purpose, then "Tiếp tục". Ends on
// the next screen. Returns an empty text when it got through, otherwise what went wrong.
QString walkStepFourPointOne(testing::UiDriver& driver, const QString& backendUrl, WalkOptions options);

// The main walk's step 4.1 part: its own applicant (a new ID number on every run) and a
// screenshot folder of its own.
QString walkResumedStepFourPointOne(testing::UiDriver& driver, const QString& backendUrl, const WalkOptions& mainWalk);

}  // namespace ekyc::flow
