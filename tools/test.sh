#!/usr/bin/env bash
# Every test: installs what is missing, builds with warnings as errors and runs
# the whole suite, end-to-end ones included; then builds once more with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests and
# each fuzz harness (fuzz/) for a fixed number of inputs there. Then the same
# again in the Debian 13 root (tools/debian13_root.sh), with newer compilers,
# libraries and compositors, the Wayland end-to-end cases on sway and on labwc
# there, and the release build too. Every part runs even when one before it
# failed; the end lists each part's result and ctest's summary, and the exit
# status is 1 when any part failed. CI runs this.
#   usage: tools/test.sh
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)
# The end-to-end tests type text beyond ASCII (xdotool refuses it in the C
# locale): a system with no UTF-8 locale set gets C.UTF-8, built into glibc.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

# The builds are the presets of CMakePresets.json: on this machine default
# (build/) and sanitize (build-sanitize/); in the root the same presets and
# release, in build dirs of their own, so that this machine's stay as they are.
debian13_builds=(default:build-debian13 sanitize:build-debian13-sanitize release:build-debian13-release)
debian13_configure=(-DSCURRIMPS_E2E_COMPOSITORS="sway;labwc")

# preset PRESET [DIR [CMAKE ARGS...]]: configures, builds and (but for
# release, which has no tests) runs ctest's suite of the preset, in DIR when
# given; ctest's output also in DIR/ctest.log.
preset() {
    local name=$1 dir=${2-} where=() test_where=()
    shift $(($# < 2 ? $# : 2))
    [ -n "$dir" ] && where=(-B "$dir") test_where=(--test-dir "$dir")
    dir=${dir:-$(preset_dir "$name")}
    rm -f "$dir/ctest.log"
    cmake --preset "$name" ${where[@]+"${where[@]}"} "$@" &&
        cmake --build "$dir" -j"$jobs" || return 1
    [ "$name" = release ] && return 0
    ctest --preset "$name" ${test_where[@]+"${test_where[@]}"} -j"$jobs" 2>&1 | tee "$dir/ctest.log"
}

preset_dir() {
    case $1 in
        sanitize) echo build-sanitize ;;
        release) echo build-release ;;
        *) echo build ;;
    esac
}

# Inside the root: its builds, one after another, each tried.
if [ "${1-}" = --in-debian13-root ]; then
    [ -e /etc/scurrimps-test-root ] || { echo "tools/test.sh: --in-debian13-root outside the root" >&2; exit 2; }
    status=0
    for build in "${debian13_builds[@]}"; do
        extra=()
        [ "${build%%:*}" = default ] && extra=("${debian13_configure[@]}")
        preset "${build%%:*}" "${build#*:}" ${extra[@]+"${extra[@]}"} || status=1
    done
    exit "$status"
fi

tools/setup.sh --tests || { echo "tools/test.sh: tools/setup.sh --tests failed" >&2; exit 1; }
results=("setup, the Debian 13 root made where it was not: in $((SECONDS / 60))m$((SECONDS % 60))s")
failed=0
# part NAME COMMAND...: runs it, times it, notes the result.
part() {
    local name=$1 start=$SECONDS result=passed
    shift
    echo "=== $name" >&2
    "$@" || { result=FAILED; failed=1; }
    results+=("$name: $result in $(((SECONDS - start) / 60))m$(((SECONDS - start) % 60))s")
}

part "this machine, default" preset default
part "this machine, sanitize" preset sanitize
part "Debian 13 root: default (sway and labwc), sanitize, release" \
    tools/debian13_root.sh run tools/test.sh --in-debian13-root

# ctest's summary of every suite: its counts and what failed or did not run.
summary() {
    [ -f "$2/ctest.log" ] || { echo "$1: no ctest run"; return; }
    echo "$1:"
    awk '/tests passed|tests failed out of/ { on = 1 }
         /^Label Time Summary:/ { skip = 1 } skip && /^$/ { skip = 0; next }
         on && !skip' "$2/ctest.log"
}
echo
echo "=== Summary"
summary "this machine, default" build
summary "this machine, sanitize" build-sanitize
for build in "${debian13_builds[@]}"; do
    [ "${build%%:*}" = release ] && continue
    summary "Debian 13 root, ${build%%:*}" "${build#*:}"
done
printf '%s\n' "${results[@]}"
exit "$failed"
