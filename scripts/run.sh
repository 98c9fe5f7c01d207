#!/usr/bin/env bash
# Installs what is missing, builds the module and runs its main job on the embedded
# defaults: the reference backend on loopback (development mode, state kept in
# build/reference_backend/), a simulated host app and simulated cameras.
#  - Without a display it walks the flow headless as an applicant would and leaves a
#    screenshot of each screen in build/screenshots/.
#  - With a display it opens a phone-sized window; the backend accepts the OTP 246810.
# Extra arguments go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target ekyc_app ekyc_flow_runner ekyc_reference_backend
mkdir -p build/screenshots build/reference_backend
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/dev/tools/flow_runner/ekyc_flow_runner --screenshots build/screenshots \
    --backend-state build/reference_backend --host-log build/host.log "$@"
fi
exec ./build/dev/src/ekyc_app --backend-state build/reference_backend --host-log build/host.log "$@"
