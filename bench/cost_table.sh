#!/usr/bin/env bash
# What the running saver costs beside the least client that draws the same
# (minimal_saver) and beside XScreenSaver's light 2D hacks, all in one Xvfb
# session at 1920x1080 with 30 ziks, each program alone for SECONDS. Prints
# one table: the client's CPU time, whole and at rest (after its first 2 s,
# which hold its start), the X server's CPU time over the same
# span, the client's peak resident memory (VmHWM) and its voluntary context
# switches, each also as a ratio to minimal_saver's; whether the saver stays
# within its goals beside them; and the time from exec to the mapped
# full-screen window and to held grabs (median of 5) for scurrimps /s and
# i3lock -n. A protected saver is two processes, the holder and the module
# beside it: its row counts both, and its start-up is measured beside
# i3lock's. Last, the lock and i3lock -n side by side, the holder and the
# module apart and together: CPU time and wake-ups over SECONDS at rest, and
# peak memory at start and after CYCLES prompts opened and closed. CPU times are the scheduler's own (/proc/PID/schedstat), in
# nanoseconds, shown in seconds. A report: it never fails on the figures.
#
# usage: bench/cost_table.sh [BUILD_DIR] [SECONDS] [CYCLES]
# needs: Xvfb and the build's scurrimps and minimal_saver; the peers' rows
#        need xscreensaver-data and xscreensaver-data-extra (the hacks), the
#        start-up times i3lock and the build's startup_probe (libxtst-dev);
#        whatever is missing is left out and named.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
seconds="${2:-20}"
cycles="${3:-1000}"
hacks=/usr/libexec/xscreensaver
ziks=30
starts=5
settle=2  # "at rest": the CPU time after the first settle seconds

for program in "$build/scurrimps" "$build/bench/minimal_saver"; do
    [ -x "$program" ] || { echo "missing: $program" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "missing: Xvfb (tools/setup.sh installs it)" >&2; exit 1; }
peers=()
for hack in deco greynetic attraction bouboule; do
    if [ -x "$hacks/$hack" ]; then
        peers+=("$hack")
    else
        echo "left out: $hacks/$hack (apt-get install xscreensaver-data xscreensaver-data-extra)" >&2
    fi
done

work="$(mktemp -d)"
chmod 700 "$work"
xvfb_pid=""
client_pid=""
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "+ Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp" >&2
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
done
grep -q . "$work/display" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export SCURRIMPS_CONFIG_DIR="$work" XDG_RUNTIME_DIR="$work"
printf '[ScreenSaver.Ziks]\r\nNumber of ziks=%d\r\nPWProtected=0\r\n' "$ziks" >"$work/control.ini"
# the same colony as a lock, password abc
mkdir -p "$work/locked"
printf '[ScreenSaver.Ziks]\r\nNumber of ziks=%d\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n' "$ziks" \
    >"$work/locked/control.ini"
echo "+ DISPLAY=$DISPLAY SCURRIMPS_CONFIG_DIR=$work XDG_RUNTIME_DIR=$work (control.ini: $ziks ziks)" >&2

run_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
status_field() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
# The process and its children (a lock's holder and its module), summed.
tree_sum() {
    local pid total=0
    for pid in "$1" $(pgrep -P "$1"); do
        total=$((total + $($2 "$pid" ${3:+"$3"})))
    done
    echo "$total"
}

names=()
rows=()  # "client_ns server_ns peak_kb switches", one per program
# measure NAME PROGRAM ARGS...: runs it alone for $seconds and keeps its row.
measure() {
    local name=$1 server_before server_after client early switches peak
    shift
    sleep 1  # the server settles after the one before
    server_before=$(run_ns "$xvfb_pid")
    echo "+ $* &  (for $seconds s)" >&2
    "$@" >"$work/client.log" 2>&1 &
    client_pid=$!
    sleep "$settle"
    early=$(tree_sum "$client_pid" run_ns)
    sleep "$((seconds - settle))"
    if ! kill -0 "$client_pid" 2>/dev/null; then
        echo "$name ended early:" >&2
        cat "$work/client.log" >&2
        exit 1
    fi
    client=$(tree_sum "$client_pid" run_ns)
    peak=$(tree_sum "$client_pid" status_field VmHWM)
    switches=$(tree_sum "$client_pid" status_field voluntary_ctxt_switches)
    server_after=$(run_ns "$xvfb_pid")
    kill "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
    names+=("$name")
    rows+=("$client $((server_after - server_before)) $peak $switches $((client - early))")
}

measure "minimal_saver" "$build/bench/minimal_saver" "$ziks"
measure "scurrimps /s" "$build/scurrimps" /s
for hack in "${peers[@]}"; do
    measure "$hack" "$hacks/$hack" -root
done
measure "scurrimps /s locked (holder + module)" env SCURRIMPS_CONFIG_DIR="$work/locked" "$build/scurrimps" /s

# startup NAME PROGRAM ARGS...: medians of $starts runs of startup_probe.
startup() {
    local name=$1 i
    shift
    echo "+ $build/bench/startup_probe $*  ($starts times)" >&2
    for ((i = 0; i < starts; i++)); do
        sleep 0.5
        "$build/bench/startup_probe" "$@"
    done >"$work/starts"
    printf '| %s | %s | %s |\n' "$name" \
        "$(cut -d' ' -f1 "$work/starts" | sort -n | sed -n "$(((starts + 1) / 2))p")" \
        "$(cut -d' ' -f2 "$work/starts" | sort -n | sed -n "$(((starts + 1) / 2))p")"
}

echo
echo "$seconds s each, $ziks ziks, 1920x1080x24 Xvfb, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
for i in "${!names[@]}"; do
    echo "${names[$i]}|${rows[$i]}"
done | awk -F'|' '
    {
        name[NR] = $1
        split($2, f, " ")
        cpu[NR] = f[1] / 1e9; server[NR] = f[2] / 1e9; rss[NR] = f[3]; csw[NR] = f[4]; rest[NR] = f[5] / 1e9
    }
    function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
    END {
        print "| program | client CPU s | x | at rest s | x | X server CPU s | x | peak RSS kB | x | voluntary ctxsw | x |"
        print "|---|---|---|---|---|---|---|---|---|---|---|"
        for (i = 1; i <= NR; i++) {
            printf "| %s | %.3f | %s | %.3f | %s | %.3f | %s | %d | %s | %d | %s |\n", name[i],
                cpu[i], ratio(cpu[i], cpu[1]), rest[i], ratio(rest[i], rest[1]),
                server[i], ratio(server[i], server[1]),
                rss[i], ratio(rss[i], rss[1]), csw[i], ratio(csw[i], csw[1])
        }
        print ""
        # row 1 is minimal_saver, row 2 the saver, the rest the peers
        printf "goals for scurrimps /s beside minimal_saver (the CPU ones + 0.01 s for the clock):\n"
        printf "  peak RSS <= 1.3x:             %s\n", rss[2] <= 1.3 * rss[1] ? "held" : "MISSED"
        printf "  client CPU <= 1.5x:           %s\n", cpu[2] <= 1.5 * cpu[1] + 0.01 ? "held" : "MISSED"
        printf "  X server CPU <= 1.5x:         %s\n", server[2] <= 1.5 * server[1] + 0.01 ? "held" : "MISSED"
        below = 1
        peers = 0
        for (i = 3; i < NR; i++) { ++peers; if (!(cpu[2] < cpu[i] && rss[2] < rss[i])) below = 0 }
        printf "  below every peer, CPU and RSS: %s\n", peers == 0 ? "no peer ran" : below ? "held" : "MISSED"
        # the last row is the lock, both its processes
        printf "goals for the lock, holder and module together, beside minimal_saver:\n"
        printf "  peak RSS <= 1.3x:             %s\n", rss[NR] <= 1.3 * rss[1] ? "held" : "MISSED"
        printf "  client CPU <= 1.5x:           %s\n", cpu[NR] <= 1.5 * cpu[1] + 0.01 ? "held" : "MISSED"
        printf "  client CPU at rest <= 1.5x:   %s\n", rest[NR] <= 1.5 * rest[1] + 0.01 ? "held" : "MISSED"
    }'

echo
if [ ! -x "$build/bench/startup_probe" ]; then
    echo "start-up times left out: no $build/bench/startup_probe (it needs libxtst-dev)"
else
    echo "exec to the mapped full-screen window and to held grabs, ms, median of $starts:"
    echo
    echo "| program | window | grabs |"
    echo "|---|---|---|"
    startup "scurrimps /s" "$build/scurrimps" /s
    startup "scurrimps /s locked" env SCURRIMPS_CONFIG_DIR="$work/locked" "$build/scurrimps" /s
    if command -v i3lock >/dev/null; then
        startup "i3lock -n" i3lock -n
    else
        echo "| i3lock -n | not installed | |"
    fi
fi

# The lock beside i3lock, each in turn on the same display: client CPU time
# in the first $settle s (the start) and over $seconds s at rest after it,
# voluntary context switches at rest, and peak resident memory (VmHWM) at
# the end of that, then the peak once more after $cycles prompts opened and closed
# (a key, then Escape: i3lock shows its indicator and clears it). The lock's
# holder and module are shown apart and together; the module is the one
# measured against i3lock.
if ! command -v xdotool >/dev/null; then
    echo "the lock beside i3lock left out: no xdotool"
    exit 0
fi
lock_rows=()  # "holder module together" per line, in the order of lock_labels
i3lock_rows=()
lock_labels=("client CPU s, first $settle s" "client CPU s, $seconds s at rest" "voluntary ctxsw, $seconds s at rest"
    "peak RSS kB at start" "peak RSS kB after $cycles prompts")
module_of() { pgrep -P "$1" | head -n 1; }
seconds_of() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
prompt_cycles() {
    local i
    for ((i = 0; i < cycles; i++)); do
        xdotool key a
        sleep 0.03
        xdotool key Escape
    done
    sleep 1
}
# lock_figures: the holder's, the module's and both figures, one label each.
lock_figures() {
    local holder=$client_pid module
    module=$(module_of "$holder")
    case $1 in
    cpu) echo "$(run_ns "$holder") $(run_ns "$module")" ;;
    switches) echo "$(status_field "$holder" voluntary_ctxt_switches) $(status_field "$module" voluntary_ctxt_switches)" ;;
    peak) echo "$(status_field "$holder" VmHWM) $(status_field "$module" VmHWM)" ;;
    esac
}
# "holder module together" from "holder module" (nanoseconds: in seconds)
with_sum() { awk -v s="${2:-}" '{ t = $1 + $2; if (s) printf "%.3f %.3f %.3f\n", $1 / 1e9, $2 / 1e9, t / 1e9; else print $1, $2, t }' <<<"$1"; }
# what went by from "a b" to "c d"
since() { echo "$(($(cut -d' ' -f1 <<<"$2") - $(cut -d' ' -f1 <<<"$1"))) $(($(cut -d' ' -f2 <<<"$2") - $(cut -d' ' -f2 <<<"$1")))"; }
stop_client() {
    kill "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
}

sleep 1
echo "+ SCURRIMPS_CONFIG_DIR=$work/locked $build/scurrimps /s &  ($seconds s, then $cycles prompts)" >&2
SCURRIMPS_CONFIG_DIR="$work/locked" "$build/scurrimps" /s >"$work/client.log" 2>&1 &
client_pid=$!
sleep "$settle"
[ -n "$(module_of "$client_pid")" ] || { echo "the lock has no module:" >&2; cat "$work/client.log" >&2; exit 1; }
cpu_start=$(lock_figures cpu)
switches_start=$(lock_figures switches)
sleep "$seconds"
lock_rows+=("$(with_sum "$cpu_start" 1)" "$(with_sum "$(since "$cpu_start" "$(lock_figures cpu)")" 1)"
    "$(with_sum "$(since "$switches_start" "$(lock_figures switches)")")" "$(with_sum "$(lock_figures peak)")")
prompt_cycles
lock_rows+=("$(with_sum "$(lock_figures peak)")")
stop_client

if command -v i3lock >/dev/null; then
    sleep 1
    echo "+ i3lock -n &  ($seconds s, then $cycles prompts)" >&2
    i3lock -n >"$work/client.log" 2>&1 &
    client_pid=$!
    sleep "$settle"
    cpu_start=$(run_ns "$client_pid")
    switches_start=$(status_field "$client_pid" voluntary_ctxt_switches)
    sleep "$seconds"
    i3lock_rows+=("$(seconds_of "$cpu_start")" "$(seconds_of "$(($(run_ns "$client_pid") - cpu_start))")"
        "$(($(status_field "$client_pid" voluntary_ctxt_switches) - switches_start))" "$(status_field "$client_pid" VmHWM)")
    prompt_cycles
    i3lock_rows+=("$(status_field "$client_pid" VmHWM)")
    stop_client
else
    echo "left out: i3lock (apt-get install i3lock)" >&2
    i3lock_rows=(- - - - -)
fi

echo
echo "the lock beside i3lock -n, $settle s to start, $seconds s at rest, then $cycles prompts:"
echo
echo "| | holder | module | holder + module | i3lock -n | module / i3lock |"
echo "|---|---|---|---|---|---|"
for i in "${!lock_labels[@]}"; do
    read -r holder module together <<<"${lock_rows[$i]}"
    printf '| %s | %s | %s | %s | %s | %s |\n' "${lock_labels[$i]}" "$holder" "$module" "$together" \
        "${i3lock_rows[$i]}" "$(awk -v a="$module" -v b="${i3lock_rows[$i]}" \
            'BEGIN { print (b + 0 > 0) ? sprintf("%.2f", a / b) : "-" }')"
done
echo
echo "goals for the lock's module beside i3lock -n:"
for i in 3 4; do
    read -r _ module _ <<<"${lock_rows[$i]}"
    printf '  %-44s %s\n' "${lock_labels[$i]} <= i3lock's:" "$(awk -v a="$module" -v b="${i3lock_rows[$i]}" \
        'BEGIN { print (b + 0 <= 0) ? "no i3lock" : (a <= b) ? "held" : "MISSED" }')"
done
