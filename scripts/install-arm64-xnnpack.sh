#!/usr/bin/env bash
# XNNPACK and pthreadpool for the arm64 cross build. Debian marks both packages (and their
# -dev packages) single-architecture, so their arm64 builds cannot be installed beside the
# amd64 ones the x86-64 build links; their arm64 files are unpacked under one folder
# instead, which cmake/toolchains/aarch64-linux-gnu.cmake searches. Idempotent.
set -euo pipefail

root="${EKYC_ARM64_EXTRA_ROOT:-/opt/ekyc-arm64}"
packages=(libxnnpack0 libxnnpack-dev libpthreadpool0 libpthreadpool-dev)
stamp="$root/.packages"

wanted="$(apt-cache policy "${packages[@]/%/:arm64}" | awk '/^[^ ]/ {name = $1} /Candidate:/ {print name $2}')"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

echo "install-deps: unpacking ${packages[*]} (arm64) under $root"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chown _apt "$work" 2>/dev/null || true  # apt downloads as its own user
(cd "$work" && apt-get -qq download "${packages[@]/%/:arm64}")
$SUDO mkdir -p "$root"
for deb in "$work"/*.deb; do
  $SUDO dpkg-deb -x "$deb" "$root"
done
echo "$wanted" | $SUDO tee "$stamp" >/dev/null
