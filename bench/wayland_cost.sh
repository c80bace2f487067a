#!/usr/bin/env bash
# What the running saver costs on Wayland beside the least client that draws
# the same (minimal_wayland_saver), in one headless sway session at 1920x1080
# with 30 ziks, each program alone for SECONDS: the client's CPU time, sway's
# CPU time over the same span, the client's peak resident memory (VmHWM),
# each also as a ratio to minimal_wayland_saver's, and whether the saver stays
# within its goals (client CPU within 1.5x, peak memory within 1.3x). CPU
# times are the scheduler's own (/proc/PID/schedstat). A report: it never
# fails on the figures.
#
# usage: bench/wayland_cost.sh [BUILD_DIR] [SECONDS]
# needs: sway (headless), the build's scurrimps and minimal_wayland_saver;
#        run as root, it runs everything as the user scurrimps-e2e (made by
#        the end-to-end tests) or $BENCH_USER, since sway refuses root.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
seconds="${2:-20}"
ziks=30
user=${BENCH_USER:-scurrimps-e2e}

command -v sway >/dev/null || { echo "missing: sway (tools/setup.sh --tests installs it)" >&2; exit 1; }
work="$(mktemp -d)"
chmod 755 "$work"
mkdir -p "$work/run" "$work/bin"
chmod 700 "$work/run"
cp "$build/scurrimps" "$build/bench/minimal_wayland_saver" "$work/bin/"
chmod 755 "$work/bin" "$work/bin/"*
printf '[ScreenSaver.Ziks]\r\nNumber of ziks=%d\r\nPWProtected=0\r\n' "$ziks" >"$work/control.ini"
echo 'output HEADLESS-1 resolution 1920x1080' >"$work/sway.config"
chmod 644 "$work/sway.config" "$work/control.ini"
as_user=()
if [ "$(id -u)" = 0 ]; then
    id -u "$user" >/dev/null 2>&1 || { echo "missing: the user $user (set BENCH_USER)" >&2; exit 1; }
    chown "$user" "$work/run" "$work"
    as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --)
fi
sway_pid=""
client_pid=""
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

session=(env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run")
echo "+ sway (headless, pixman, 1920x1080)" >&2
${as_user[@]+"${as_user[@]}"} "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
    ls "$work/run"/wayland-* >/dev/null 2>&1 && break
    sleep 0.1
done
socket=$(ls "$work/run" | grep -E '^wayland-[0-9]+$' | head -n 1)
[ -n "$socket" ] || { echo "sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }
session+=(WAYLAND_DISPLAY="$socket" SCURRIMPS_CONFIG_DIR="$work")

run_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
status_field() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

names=()
rows=()
measure() {
    local name=$1 sway_before sway_after client peak
    shift
    sleep 1
    sway_before=$(run_ns "$sway_pid")
    echo "+ $* &  (for $seconds s)" >&2
    ${as_user[@]+"${as_user[@]}"} "${session[@]}" "$@" >"$work/client.log" 2>&1 &
    client_pid=$!
    sleep "$seconds"
    kill -0 "$client_pid" 2>/dev/null || { echo "$name ended early:" >&2; cat "$work/client.log" >&2; exit 1; }
    client=$(run_ns "$client_pid")
    peak=$(status_field "$client_pid" VmHWM)
    sway_after=$(run_ns "$sway_pid")
    kill "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
    names+=("$name")
    rows+=("$client $((sway_after - sway_before)) $peak")
}

measure minimal_wayland_saver "$work/bin/minimal_wayland_saver" "$ziks"
measure "scurrimps /s" "$work/bin/scurrimps" /s

read -r base_cpu base_sway base_peak <<<"${rows[0]}"
printf '%-24s %12s %8s %12s %8s %10s %8s\n' program "client CPU s" ratio "sway CPU s" ratio "peak kB" ratio
for i in "${!names[@]}"; do
    read -r cpu sway_cpu peak <<<"${rows[$i]}"
    awk -v n="${names[$i]}" -v c="$cpu" -v s="$sway_cpu" -v p="$peak" -v bc="$base_cpu" -v bs="$base_sway" \
        -v bp="$base_peak" 'BEGIN { printf "%-24s %12.3f %8.2f %12.3f %8.2f %10d %8.2f\n",
        n, c / 1e9, c / bc, s / 1e9, s / bs, p, p / bp }'
done
read -r cpu _ peak <<<"${rows[1]}"
awk -v c="$cpu" -v p="$peak" -v bc="$base_cpu" -v bp="$base_peak" 'BEGIN {
    printf "goals: client CPU within 1.5x: %s (%.2fx); peak memory within 1.3x: %s (%.2fx)\n",
        c <= 1.5 * bc ? "met" : "missed", c / bc, p <= 1.3 * bp ? "met" : "missed", p / bp }'
