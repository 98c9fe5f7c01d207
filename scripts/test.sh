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
# A 30 s smoke run of each fuzz target (replies, scenario files, the backend's upload readers) on its committed seeds;
# new inputs go to a scratch folder.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target reply_decoding_fuzzer scenario_reader_fuzzer upload_parsers_fuzzer
for target in src/apis/fuzz/reply_decoding_fuzzer:src/apis/fuzz/corpus \
              tools/flow_runner/fuzz/scenario_reader_fuzzer:tools/flow_runner/fuzz/corpus \
              tools/reference_backend/fuzz/upload_parsers_fuzzer:tools/reference_backend/fuzz/corpus; do
  scratch="$(mktemp -d)"
  "build/fuzz/${target%%:*}" -max_total_time=30 -print_final_stats=1 "$scratch" "${target#*:}"
  rm -rf "$scratch"
done
# The module, the verification library, their tests and tools cross-built for arm64; the tests
# run under qemu's user-mode emulator with the same expectations as on x86-64.
cmake --preset arm64 >/dev/null
cmake --build --preset arm64
ctest --preset arm64 -j "$jobs"
