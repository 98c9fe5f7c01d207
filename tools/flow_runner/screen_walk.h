#pragma once

#include "run_recorder.h"
#include "scenario.h"
#include "ui_driver.h"

#include <QHash>
#include <QString>

#include <functional>

namespace ekyc::flow {

// Saves a screenshot of the window under the given name.
using Shoot = std::function<bool(const QString& name)>;

// What a screen's walk works with.
struct WalkContext {
  testing::UiDriver& driver;
  const Scenario& scenario;
  RunRecorder& recorder;
  Shoot shoot;
  QString backendUrl;  // ends with "/"
  bool adminControl = false;  // the backend is the reference backend with its admin paths
  int visit = 1;              // how often the walk loop has come to this screen in this run
  // With the admin control, the backend holds the liveness verdict a moment so that the
  // processing state shows; off where a test plants its own rule on that path.
  bool holdLivenessVerdict = true;
  bool leadMoved = false;  // the scenario's resume step has been set on the backend
  bool finalCodeSentAgain = false;  // the final code went once more after an answer was lost
};

// Drives one screen once, as the scenario says, usually ending with the tap that should
// lead on. Returns an empty text when it did its part (the loop then looks where the app
// went; still on the same screen means the action failed and is tried again), otherwise
// why it cannot go on.
using ScreenWalk = std::function<QString(WalkContext&)>;

// The walks of the screens this build has, by route name.
const QHash<QString, ScreenWalk>& screenWalks();

// The loop: waits until the window settles (no request running, no toast, the same entry
// on top), takes a screenshot of every toast and dialog it meets, and walks whatever screen
// is on top until `done` holds for the top entry's name or a walk gives up. A screen met
// again more than 2 × (retries + 1) times ends the loop. Returns an empty text when `done`
// held, otherwise why the loop stopped.
QString walkScreens(WalkContext& context, const std::function<bool(const QString& topName)>& done);

// An alert dialog on top: a screenshot, its first line in the notes after `notePrefix`, then a
// tap on the button of that text. Empty when the button was there.
QString pressDialogButton(WalkContext& context, const QString& shotName, const QString& notePrefix, const QString& button);

// The name of the topmost entry that is not a toast (a toast stands above the screen it was
// shown on for a while).
QString topBelowToasts(WalkContext& context);

// Settled: no request in flight, no toast on the window, the top entry unchanged for a
// moment and drawn. False when that did not happen within the scenario's step time.
bool waitUntilSettled(WalkContext& context);

}  // namespace ekyc::flow
