/*
 * Starts the desktop run and returns its result as exit code.
 */
#include "desktop/desktop_run.h"

int main(int argc, char** argv) { return ekyc::runDesktop(argc, argv); }
