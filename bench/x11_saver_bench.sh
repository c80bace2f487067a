#!/usr/bin/env bash
# What the running saver costs: 30 ziks on a 1920x1080 Xvfb of its own for
# 10 seconds. Reports the saver's CPU time, the X server's CPU time over the
# same span, the saver's peak resident memory and its voluntary context
# switches (about one per tick when it sleeps as it should), and prints every
# command it runs.
#
# usage: bench/x11_saver_bench.sh [path/to/scurrimps] [seconds]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$here/build/scurrimps}"
seconds="${2:-10}"
[ -x "$binary" ] || { echo "no saver binary at $binary" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done

run() {
    echo "+ $*" >&2
    "$@"
}

# A display number that nothing uses.
display=""
for n in $(seq 90 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }

work="$(mktemp -d)"
chmod 700 "$work"
xvfb_pid=""
saver_pid=""
cleanup() {
    [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "+ Xvfb $display -screen 0 1920x1080x24 -nolisten tcp &" >&2
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

printf '[ScreenSaver.Ziks]\r\nNumber of ziks=30\r\nPWProtected=0\r\n' >"$work/control.ini"
echo "+ control.ini: Number of ziks=30, PWProtected=0 in $work" >&2

ticks_per_second="$(getconf CLK_TCK)"
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_field() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

xvfb_before="$(cpu_ticks "$xvfb_pid")"
echo "+ DISPLAY=$display SCURRIMPS_CONFIG_DIR=$work XDG_RUNTIME_DIR=$work $binary /s &" >&2
DISPLAY="$display" SCURRIMPS_CONFIG_DIR="$work" XDG_RUNTIME_DIR="$work" "$binary" /s \
    >"$work/saver.log" 2>&1 &
saver_pid=$!

run sleep "$seconds"
kill -0 "$saver_pid" 2>/dev/null || { echo "the saver ended early:" >&2; cat "$work/saver.log" >&2; exit 1; }
saver_ticks="$(cpu_ticks "$saver_pid")"
peak_rss="$(status_field "$saver_pid" VmHWM)"
switches="$(status_field "$saver_pid" voluntary_ctxt_switches)"
involuntary="$(status_field "$saver_pid" nonvoluntary_ctxt_switches)"
xvfb_after="$(cpu_ticks "$xvfb_pid")"

DISPLAY="$display" run xdotool key space
status=0
wait "$saver_pid" || status=$?
saver_pid=""

seconds_of() { awk -v t="$1" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }'; }
echo
echo "run:                         $seconds s, 30 ziks, 1920x1080x24, exit code $status"
echo "saver CPU (user+sys):        $(seconds_of "$saver_ticks") s"
echo "X server CPU over the run:   $(seconds_of $((xvfb_after - xvfb_before))) s"
echo "saver peak RSS (VmHWM):      $peak_rss kB"
echo "voluntary context switches:  $switches ($(awk -v n="$switches" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }') per second)"
echo "involuntary switches:        $involuntary"
[ -s "$work/saver.log" ] && { echo "saver's messages:"; cat "$work/saver.log"; }
exit 0
