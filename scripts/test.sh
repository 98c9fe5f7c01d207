#!/usr/bin/env bash
# Installs what is missing, builds everything under ASan + UBSan and runs the whole suite;
# then the verification library's tests once more under ThreadSanitizer (its workers).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs="$(nproc)"
cmake --preset asan -DEKYC_SKIP_SUBDIRS="" >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$jobs"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$jobs"
# The verification library, its tests and the ekyc-sdk tool cross-built for arm64; the tests
# run under qemu's user-mode emulator with the same expectations as on x86-64.
cmake --preset arm64 >/dev/null
cmake --build --preset arm64
ctest --preset arm64 -j "$jobs"
