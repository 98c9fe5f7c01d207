#pragma once

namespace ekyc {

// Prepares the web view (the contract page). Must run before the application object is made:
// on the desktop the web view runs on Qt WebEngine, which aborts the process otherwise. As
// root, WebEngine's sandbox cannot start, so it is switched off then (and only then).
void prepareWebView();

}  // namespace ekyc
