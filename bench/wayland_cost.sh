#!/usr/bin/env bash
# What the saver and the lock cost on Wayland, on headless sway at 1920x1080
# with 30 ziks, in ROUNDS rounds (3) with the programs in a rotated order
# each round; each ratio is against the other program of the same round, the
# table shows the median of the rounds and, in brackets, their lowest and
# highest, and a goal is the median ratio against a plain bound.
#
# The saver: scurrimps /s beside the least layer-shell client that draws the
# same (minimal_wayland_saver), each alone for SECONDS in one sway session:
# client CPU at rest (after the first SETTLE seconds, which hold the start),
# sway's CPU over the same span, and peak resident memory (VmHWM) of all the
# client's processes. Goals: peak memory within 1.3x, client CPU within 1.5x.
#
# The lock: scurrimps /s --lock beside swaylock, each in a fresh sway of its
# own (a locker that ends leaves the session locked): from exec to the
# compositor's `locked` event (ext-session-lock-v1, read from the locker's
# WAYLAND_DEBUG log, whose writing both pay for) and, in a run without the
# log, the peak resident memory of all its processes SETTLE + 1 seconds
# after exec. Goals: no later and no higher than swaylock's.
#
# CPU times are the scheduler's own (/proc/PID/schedstat). A report: it
# never fails on the figures.
#
# usage: bench/wayland_cost.sh [BUILD_DIR] [SECONDS]
#   BUILD_DIR: any preset's build directory; what the bench needs is built
#   in it first.
# needs: sway (headless); swaylock for the lock's rows; run as root, it runs
#        everything as the user scurrimps-e2e (made by the end-to-end tests)
#        or $BENCH_USER, since sway refuses root. For sway 1.10 and swaylock
#        1.8, run it in the Debian 13 root:
#        chroot /var/cache/scurrimps/trixie-probe bash -c 'cd ... && bench/wayland_cost.sh build-trixie'
#        SCURRIMPS_WAYLAND_HOLDER, where set, goes to the programs measured
#        (1: the lock as a holder and its module).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
seconds="${2:-20}"
rounds=${ROUNDS:-3}
settle=2
ziks=30
user=${BENCH_USER:-scurrimps-e2e}
. "$here/bench/bench_common.sh"

echo "+ cmake --build $build --target scurrimps minimal_wayland_saver" >&2
cmake --build "$build" -j4 --target scurrimps minimal_wayland_saver >&2
command -v sway >/dev/null || { echo "missing: sway (tools/setup.sh --tests installs it)" >&2; exit 1; }
work="$(mktemp -d)"
chmod 755 "$work"
mkdir -p "$work/bin" "$work/runs"
cp "$build/scurrimps" "$build/bench/minimal_wayland_saver" "$work/bin/"
chmod 755 "$work/bin" "$work/bin/"*
printf '[ScreenSaver.Ziks]\r\nNumber of ziks=%d\r\nPWProtected=0\r\n' "$ziks" >"$work/control.ini"
echo 'output HEADLESS-1 resolution 1920x1080' >"$work/sway.config"
chmod 644 "$work/sway.config" "$work/control.ini"
as_user=()
if [ "$(id -u)" = 0 ]; then
    id -u "$user" >/dev/null 2>&1 || { echo "missing: the user $user (set BENCH_USER)" >&2; exit 1; }
    chown "$user" "$work"
    as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --)
fi
sway_pid=""
client_pid=""
stop_sway() {
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null || true
    [ -n "$sway_pid" ] && wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
}
cleanup() {
    [ -n "$client_pid" ] && stop_client
    stop_sway
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# start_sway: a fresh headless sway with a runtime directory of its own;
# session holds the environment of its clients.
start_sway() {
    local runtime socket
    runtime=$(mktemp -d "$work/run.XXXX")
    chmod 700 "$runtime"
    [ "$(id -u)" = 0 ] && chown "$user" "$runtime"
    ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
        sway -c "$work/sway.config" >"$runtime.log" 2>&1 &
    sway_pid=$!
    socket=""
    for _ in $(seq 100); do
        socket=$(ls "$runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n 1 || true)
        [ -n "$socket" ] && break
        sleep 0.1
    done
    [ -n "$socket" ] || { echo "sway did not start" >&2; cat "$runtime.log" >&2; exit 1; }
    sleep 0.5  # the output configured
    session=(env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SCURRIMPS_CONFIG_DIR="$work"
        ${SCURRIMPS_WAYLAND_HOLDER:+SCURRIMPS_WAYLAND_HOLDER="$SCURRIMPS_WAYLAND_HOLDER"})
}
in_session() { ${as_user[@]+"${as_user[@]}"} "${session[@]}" "$@"; }
# start_in_session COMMAND... &: the same in place of the background shell
# that runs it, so that $! is the program measured and its figures hold
# none of that shell's
start_in_session() { exec ${as_user[@]+"${as_user[@]}"} "${session[@]}" "$@"; }

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg), $(sway --version), $ziks ziks, 1920x1080"

# The saver beside the floor, in one sway session.
savers=("minimal_wayland_saver" "scurrimps /s")
saver_commands=("$work/bin/minimal_wayland_saver $ziks" "$work/bin/scurrimps /s")
measure() {  # measure INDEX ROUND: "rest_ns sway_ns peak_kb"
    local index=$1 early sway_before
    sleep 1
    echo "+ round $2: ${saver_commands[$index]} &  (for $seconds s)" >&2
    # shellcheck disable=SC2086
    start_in_session ${saver_commands[$index]} >"$work/client.log" 2>&1 &
    client_pid=$!
    sleep "$settle"
    early=$(tree_sum "$client_pid" run_ns)
    sway_before=$(run_ns "$sway_pid")
    sleep "$((seconds - settle))"
    kill -0 "$client_pid" 2>/dev/null || { echo "${savers[$index]} ended early:" >&2; cat "$work/client.log" >&2; exit 1; }
    echo "$(($(tree_sum "$client_pid" run_ns) - early)) $(($(run_ns "$sway_pid") - sway_before))" \
        "$(tree_sum "$client_pid" status_field VmHWM)" >"$work/runs/saver.$index.$2"
    stop_client
}
start_sway
for ((round = 0; round < rounds; round++)); do
    measure $((round % 2)) "$round"
    measure $(((round + 1) % 2)) "$round"
done
stop_sway

# table FILE_PREFIX LABELS... : one row per column of the runs' figures,
# the first program's against the second's.
table() {
    local prefix=$1 column=0 label ours theirs ratios a b unit
    shift
    for label in "$@"; do
        column=$((column + 1))
        ours=() theirs=() ratios=()
        for ((round = 0; round < rounds; round++)); do
            a=$(cut -d' ' -f"$column" "$work/runs/$prefix.1.$round")
            b=$(cut -d' ' -f"$column" "$work/runs/$prefix.0.$round")
            ours+=("$a") theirs+=("$b")
            ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print (b > 0 ? a / b : 0) }')")
        done
        printf '%s\n' "${ratios[@]}" >"$work/runs/$prefix.ratio.$column"
        unit=${label##*@}
        echo "| ${label%@*} | $(spread "$unit" "${ours[@]}") | $(spread "$unit" "${theirs[@]}") | $(spread x "${ratios[@]}") |"
    done
}
goal() {  # goal LABEL RATIO BOUND
    printf '  %-46s %s (%.2fx)\n' "$1" "$(awk -v r="$2" -v b="$3" 'BEGIN { print r <= b ? "held" : "MISSED" }')" "$2"
}

echo
echo "scurrimps /s beside minimal_wayland_saver, $seconds s each, at rest after $settle s, median of $rounds rounds [lowest, highest]:"
echo
echo "| | scurrimps /s | minimal_wayland_saver | ratio |"
echo "|---|---|---|---|"
table saver "client CPU s at rest@s" "sway CPU s over the same span@s" "peak RSS kB, all processes@n"
echo
echo "goals for scurrimps /s beside minimal_wayland_saver, median ratios:"
goal "client CPU at rest <= 1.5x:" "$(median "$(cat "$work/runs/saver.ratio.1")")" 1.5
goal "peak RSS <= 1.3x:" "$(median "$(cat "$work/runs/saver.ratio.3")")" 1.3

# The lock beside swaylock, each in a sway of its own.
echo
if ! command -v swaylock >/dev/null; then
    echo "the lock beside swaylock left out: no swaylock"
    exit 0
fi
lockers=("swaylock" "scurrimps /s --lock")
locker_commands=("swaylock -c 000000" "$work/bin/scurrimps /s --lock")
now_us() { date +%s%6N; }
lock_run() {  # lock_run INDEX ROUND: "exec_to_locked_us peak_kb"
    local index=$1 started line stamp locked=""
    start_sway
    echo "+ round $2: ${locker_commands[$index]} &" >&2
    started=$(now_us)
    # shellcheck disable=SC2086
    start_in_session WAYLAND_DEBUG=client ${locker_commands[$index]} >"$work/locker.log" 2>&1 &
    client_pid=$!
    for _ in $(seq 100); do
        line=$(grep -m 1 -E 'ext_session_lock_v1[@#][0-9]+\.locked\(' "$work/locker.log" || true)
        [ -n "$line" ] && break
        sleep 0.05
    done
    [ -n "$line" ] || { echo "${lockers[$index]} never locked:" >&2; tail -n 20 "$work/locker.log" >&2; exit 1; }
    # the log's stamp is microseconds of the real-time clock, shown as
    # milliseconds, modulo 2^32 microseconds
    stamp=$(sed -E 's/^\[ *([0-9]+)\.([0-9]{3})\].*/\1\2/' <<<"$line")
    locked=$(((stamp - started % 4294967296 + 4294967296) % 4294967296))
    kill -USR1 "$client_pid" 2>/dev/null || true  # swaylock unlocks on it
    stop_client
    stop_sway
    # the memory without the log, which costs some of its own
    start_sway
    # shellcheck disable=SC2086
    start_in_session ${locker_commands[$index]} >"$work/locker.log" 2>&1 &
    client_pid=$!
    sleep "$((settle + 1))"
    echo "$locked $(tree_sum "$client_pid" status_field VmHWM)" >"$work/runs/lock.$index.$2"
    kill -USR1 "$client_pid" 2>/dev/null || true
    stop_client
    stop_sway
}
for ((round = 0; round < rounds; round++)); do
    lock_run $((round % 2)) "$round"
    lock_run $(((round + 1) % 2)) "$round"
done
# shown in milliseconds
for file in "$work"/runs/lock.*.*; do
    awk '{ printf "%.1f %d\n", $1 / 1000, $2 }' "$file" >"$file.ms" && mv "$file.ms" "$file"
done
echo "the lock beside swaylock $(swaylock --version 2>&1 | head -n 1 | awk '{ print $NF }'), each in a fresh sway, median of $rounds rounds [lowest, highest]:"
echo
echo "| | scurrimps /s --lock | swaylock | ratio |"
echo "|---|---|---|---|"
table lock "exec to locked, ms@ms" "peak RSS kB, all processes, locked@n"
echo
echo "goals for the lock beside swaylock, median ratios:"
goal "exec to locked no later:" "$(median "$(cat "$work/runs/lock.ratio.1")")" 1
goal "peak RSS no higher:" "$(median "$(cat "$work/runs/lock.ratio.2")")" 1
