#!/usr/bin/env bash
# Installs what is missing, builds the module and runs its main job on the embedded
# defaults: simulated host and cameras. Without a display it runs headless and leaves a
# screenshot of each screen in build/screenshots/; with one it opens a phone-sized window.
# Extra arguments go to the module (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target ekyc_app
mkdir -p build/screenshots
args=(--host-log build/host.log)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--screenshot build/screenshots/01_step_one.png)
fi
exec ./build/dev/src/ekyc_app "${args[@]}" "$@"
