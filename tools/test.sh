#!/usr/bin/env bash
# Every test: installs what is missing, builds with warnings as errors and runs
# the whole suite, end-to-end tests included; then builds once more with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests and
# each fuzz harness (fuzz/) for a fixed number of inputs there. CI runs this.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

tools/setup.sh --tests
cmake -S . -B build -DBUILD_TESTING=ON -DSCURRIMPS_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DSCURRIMPS_WERROR=ON -DSCURRIMPS_FUZZ=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --label-exclude e2e
