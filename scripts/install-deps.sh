#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: quiet and quick
# when everything is present; waits for a busy package lock instead of failing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # screens: Qt 6 Quick with Controls, coroutines
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtqml qml6-module-qtquick-shapes qml6-module-qtqml-models
  qcoro-qt6-dev
  # the contract page: the web view, which runs on Qt WebEngine on the desktop
  qt6-webview-dev qt6-webview-plugins qml6-module-qtwebview qml6-module-qtwebengine qt6-webengine-dev
  # cameras: Qt Multimedia (webcams, the preview's VideoOutput) on GStreamer, with the
  # plugins an MP4 recording needs (mp4mux in good, x264enc in ugly, libav's encoders);
  # libav for the simulated cameras' MP4 files (H.264 through Debian's libx264)
  qt6-multimedia-dev qml6-module-qtmultimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  # the module's transport: libcurl on OpenSSL (TLS, key pinning)
  libcurl4-openssl-dev
  # JSON
  nlohmann-json3-dev
  # reference backend
  libcpp-httplib-dev libsqlite3-dev libjpeg62-turbo-dev
  libssl-dev
  # verification library runtime
  libflatbuffers-dev flatbuffers-compiler libxnnpack-dev libpthreadpool-dev
  libarmnn-dev libarmnntfliteparser-dev libarmnn-cpuref-backend22 libyuv-dev
  # fuzzing the model loader
  clang libclang-rt-14-dev
  # the module and the verification library cross-built for arm64 (the arm64 preset), their
  # tests under qemu; XNNPACK and pthreadpool for arm64 come from install-arm64-xnnpack.sh.
  # Every package below installs beside its amd64 twin (Multi-Arch: same, or tools that are
  # Multi-Arch: foreign); none of them removes an amd64 package.
  crossbuild-essential-arm64 qemu-user
  libflatbuffers-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libcpuinfo0:arm64
  libarmnn-dev:arm64 libarmnntfliteparser-dev:arm64 libarmnn-cpuref-backend22:arm64
  qt6-base-dev:arm64 qt6-declarative-dev:arm64
  qml6-module-qtquick:arm64 qml6-module-qtquick-controls:arm64 qml6-module-qtquick-layouts:arm64
  qml6-module-qtquick-window:arm64 qml6-module-qtquick-templates:arm64 qml6-module-qtqml-workerscript:arm64
  qml6-module-qtqml:arm64 qml6-module-qtquick-shapes:arm64 qml6-module-qtqml-models:arm64
  qcoro-qt6-dev:arm64 qt6-webview-dev:arm64 qt6-webview-plugins:arm64 qml6-module-qtwebview:arm64
  qml6-module-qtwebengine:arm64 qt6-webengine-dev:arm64
  qt6-multimedia-dev:arm64 qml6-module-qtmultimedia:arm64
  libavcodec-dev:arm64 libavformat-dev:arm64 libavutil-dev:arm64 libswscale-dev:arm64
  libcurl4-openssl-dev:arm64 libssl-dev:arm64
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# The :arm64 packages need dpkg to know the architecture (the update below then fetches its lists).
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exec "$(dirname "$0")/install-arm64-xnnpack.sh"
fi

echo "install-deps: installing ${missing[*]}"
apt_opts=(-o DPkg::Lock::Timeout=600 -y -qq)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get "${apt_opts[@]}" update >/dev/null
$SUDO apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}" >/dev/null
"$(dirname "$0")/install-arm64-xnnpack.sh"
