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
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_opts=(-o DPkg::Lock::Timeout=600 -y -qq)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get "${apt_opts[@]}" update >/dev/null
$SUDO apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}" >/dev/null
