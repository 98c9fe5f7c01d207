#pragma once

#include <QStringList>

namespace ekyc {

// The module's main job on the desktop: the module with a simulated host and cameras.
// Headless (no display, or --screenshot) it writes a PNG of the first screen and exits.
int runDesktop(int argc, char** argv);

}  // namespace ekyc
