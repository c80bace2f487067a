#!/usr/bin/env bash
# Every test: installs what is missing, builds with warnings as errors and runs
# the whole suite, end-to-end tests included; then builds once more with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests and
# each fuzz harness (fuzz/) for a fixed number of inputs there. CI runs this.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# The end-to-end tests type text beyond ASCII (xdotool refuses it in the C
# locale): a system with no UTF-8 locale set gets C.UTF-8, built into glibc.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

# The builds are the presets of CMakePresets.json: default (build/) and
# sanitize (build-sanitize/).
tools/setup.sh --tests
for preset in default sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j"$jobs"
    ctest --preset "$preset" -j"$jobs"
done
