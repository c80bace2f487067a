#!/usr/bin/env bash
# What the running saver costs beside the least client that draws the same
# (minimal_saver), beside XScreenSaver's light 2D hacks, and, as a lock,
# beside i3lock -n, all in one Xvfb session at 1920x1080 with 30 ziks.
#
# Every figure is of a whole process tree (a lock's holder and its module;
# all of i3lock's processes), taken in ROUNDS rounds (3) with the programs in
# a rotated order each round, so that a change of the machine's load falls on
# all of them alike. Each ratio is the program's figure over the other's in
# the same round; the table shows the median of the rounds and, in
# brackets, their lowest and highest. A goal is the median ratio against a
# plain bound, with nothing added. CPU times are the scheduler's own
# (/proc/PID/schedstat); "at rest" leaves out the first SETTLE seconds, which
# hold the start. A report: it never fails on the figures.
#
# --callgrind runs minimal_saver, the saver and embedded mode under callgrind over
# the same SECONDS after their start-up and prints instructions a tick: the
# figure that does not move with the load, to compare across runs and
# machines (see callgrind_span.sh).
#
# usage: bench/cost_table.sh [--callgrind] [BUILD_DIR] [SECONDS] [CYCLES]
#   BUILD_DIR: any preset's build directory (build/ by default); what the
#   bench needs is built in it first. SECONDS at rest (20), CYCLES prompts
#   opened and closed on the lock (1000).
# needs: Xvfb; for the peers xscreensaver-data and xscreensaver-data-extra,
#        for the lock rows i3lock and xdotool, for the start-up times libxtst-dev,
#        for --callgrind valgrind; whatever is missing is left out and named.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
callgrind=0
if [ "${1:-}" = --callgrind ]; then
    callgrind=1
    shift
fi
build="$(cd "${1:-$here/build}" && pwd)"
seconds="${2:-20}"
cycles="${3:-1000}"
rounds=${ROUNDS:-3}
hacks=/usr/libexec/xscreensaver
ziks=30
starts=5
settle=2
. "$here/bench/bench_common.sh"
. "$here/bench/callgrind_span.sh"

targets=(scurrimps minimal_saver)
[ -n "$(pkg-config --libs xtst 2>/dev/null || true)" ] && targets+=(startup_probe)
echo "+ cmake --build $build --target ${targets[*]}" >&2
cmake --build "$build" -j4 --target "${targets[@]}" >&2
command -v Xvfb >/dev/null || { echo "missing: Xvfb (tools/setup.sh installs it)" >&2; exit 1; }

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
trap "exit 1" INT TERM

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
saver=("$build/scurrimps" /s)
# embedded mode reads no control.ini: it draws --ziks N, else 8
embedded=(env -u XSCREENSAVER_WINDOW "$build/scurrimps" --root --ziks "$ziks")
lock=(env SCURRIMPS_CONFIG_DIR="$work/locked" "$build/scurrimps" /s)
echo "+ DISPLAY=$DISPLAY SCURRIMPS_CONFIG_DIR=$work (control.ini: $ziks ziks); $rounds rounds" >&2
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg), $ziks ziks, 1920x1080x24 Xvfb"

if [ "$callgrind" = 1 ]; then
    command -v valgrind >/dev/null || { echo "missing: valgrind" >&2; exit 1; }
    # Under callgrind a program runs tens of times slower: a longer start.
    span=15
    echo
    echo "instructions a tick under callgrind, the same $span s after $((settle * 4)) s of start-up:"
    echo
    echo "| program | instructions | ticks | a tick | x minimal_saver |"
    echo "|---|---|---|---|---|"
    # at once: the counts do not depend on the load
    callgrind_span "$work/cg/minimal" $((settle * 4)) "$span" "$build/bench/minimal_saver" "$ziks" &
    first=$!
    callgrind_span "$work/cg/saver" $((settle * 4)) "$span" "${saver[@]}" &
    second=$!
    wait "$first" "$second"
    # The lock is left out: its holder starts the module under a cap on its
    # address space, in which valgrind cannot start.
    callgrind_span "$work/cg/embedded" $((settle * 4)) "$span" "${embedded[@]}"
    read -r base_ir base_ticks <<<"$(callgrind_ticks "$work/cg/minimal" draw_tick)"
    for row in "minimal_saver minimal draw_tick" "scurrimps_/s saver ColonyTick" \
        "scurrimps_--root_(embedded) embedded ColonyTick"; do
        read -r name dir function <<<"$row"
        read -r ir ticks <<<"$(callgrind_ticks "$work/cg/$dir" "$function")"
        awk -v n="${name//_/ }" -v ir="$ir" -v t="$ticks" -v bi="$base_ir" -v bt="$base_ticks" 'BEGIN {
            a = t > 0 ? ir / t : 0; b = bt > 0 ? bi / bt : 0
            printf "| %s | %d | %d | %.0f | %s |\n", n, ir, t, a, (b > 0 ? sprintf("%.2f", a / b) : "-") }'
    done | tee "$work/cg/table"
    echo
    ratio=$(awk -F'|' 'NR == 2 { gsub(/ /, "", $6); print $6 }' "$work/cg/table")
    echo "goal: scurrimps /s within 2.5x minimal_saver's instructions a tick: $(awk -v r="$ratio" \
        'BEGIN { print (r + 0 <= 2.5) ? "held" : "MISSED" }') (${ratio}x)"
    echo
    echo "scurrimps /s, the functions of the largest self cost over the span:"
    echo
    callgrind_top "$work/cg/saver" 12 | sed 's/^/    /'
    exit 0
fi

# The programs of the first table, by name; NAME=COMMAND...
peers=()
for hack in deco greynetic attraction bouboule; do
    if [ -x "$hacks/$hack" ]; then
        peers+=("$hack")
    else
        echo "left out: $hacks/$hack (apt-get install xscreensaver-data xscreensaver-data-extra)" >&2
    fi
done
names=("minimal_saver" "scurrimps /s" "scurrimps --root (embedded)")
commands=("$build/bench/minimal_saver $ziks" "${saver[*]}" "${embedded[*]}")
for hack in "${peers[@]}"; do
    names+=("$hack")
    commands+=("$hacks/$hack -root")
done
names+=("scurrimps /s locked (holder + module)")
commands+=("${lock[*]}")

# measure INDEX ROUND: runs program INDEX alone for $seconds and records
# "client_ns rest_ns server_ns peak_kb switches_at_rest" in $work/runs/INDEX.ROUND.
mkdir -p "$work/runs"
measure() {
    local index=$1 round=$2 server_before server_after early early_switches client peak switches
    sleep 1  # the server settles after the one before
    server_before=$(run_ns "$xvfb_pid")
    echo "+ round $round: ${commands[$index]} &  (for $seconds s)" >&2
    # shellcheck disable=SC2086  # the command lines hold no quoting
    ${commands[$index]} >"$work/client.log" 2>&1 &
    client_pid=$!
    sleep "$settle"
    early=$(tree_sum "$client_pid" run_ns)
    early_switches=$(tree_sum "$client_pid" status_field voluntary_ctxt_switches)
    sleep "$((seconds - settle))"
    if ! kill -0 "$client_pid" 2>/dev/null; then
        echo "${names[$index]} ended early:" >&2
        cat "$work/client.log" >&2
        exit 1
    fi
    client=$(tree_sum "$client_pid" run_ns)
    peak=$(tree_sum "$client_pid" status_field VmHWM)
    switches=$(($(tree_sum "$client_pid" status_field voluntary_ctxt_switches) - early_switches))
    server_after=$(run_ns "$xvfb_pid")
    stop_client
    echo "$client $((client - early)) $((server_after - server_before)) $peak $switches" \
        >"$work/runs/$index.$round"
}

for ((round = 0; round < rounds; round++)); do
    for ((k = 0; k < ${#names[@]}; k++)); do
        measure $(((k + round) % ${#names[@]})) "$round"
    done
done

echo
echo "$seconds s each, at rest after $settle s; median of $rounds rounds [lowest, highest], ratios to minimal_saver in the same round:"
echo
echo "| program | client CPU s | x | at rest s | x | X server CPU s | x | peak RSS kB | x | wakes at rest (voluntary ctxsw) | x |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for index in "${!names[@]}"; do
    row="| ${names[$index]} |"
    for column in 1 2 3 4 5; do
        values=() ratios=()
        for ((round = 0; round < rounds; round++)); do
            value=$(cut -d' ' -f"$column" "$work/runs/$index.$round")
            base=$(cut -d' ' -f"$column" "$work/runs/0.$round")
            values+=("$value")
            ratios+=("$(awk -v a="$value" -v b="$base" 'BEGIN { print (b > 0 ? a / b : 0) }')")
        done
        unit=n
        [ "$column" -le 3 ] && unit=s
        row+=" $(spread "$unit" "${values[@]}") | $(spread x "${ratios[@]}") |"
        printf '%s\n' "${ratios[@]}" >"$work/runs/ratio.$index.$column"
    done
    echo "$row"
done

median_ratio() { median "$(cat "$work/runs/ratio.$1.$2")"; }
goal() {  # goal LABEL RATIO BOUND
    printf '  %-46s %s (%.2fx)\n' "$1" "$(awk -v r="$2" -v b="$3" 'BEGIN { print r <= b ? "held" : "MISSED" }')" "$2"
}
last=$((${#names[@]} - 1))
echo
echo "goals for scurrimps /s beside minimal_saver, median ratios:"
goal "peak RSS <= 1.3x:" "$(median_ratio 1 4)" 1.3
goal "client CPU <= 1.5x:" "$(median_ratio 1 1)" 1.5
goal "client CPU at rest <= 1.3x:" "$(median_ratio 1 2)" 1.3
goal "X server CPU <= 1.5x:" "$(median_ratio 1 3)" 1.5
echo "goal for embedded mode beside minimal_saver, median ratio:"
goal "wakes at rest <= 1x:" "$(median_ratio 2 5)" 1
echo "goals for scurrimps /s below each peer, median ratios:"
for ((index = 3; index < last; index++)); do
    # below a peer: the saver's figure over the peer's, round by round
    for column in 1 4; do
        for ((round = 0; round < rounds; round++)); do
            awk -v a="$(cut -d' ' -f"$column" "$work/runs/1.$round")" \
                -v b="$(cut -d' ' -f"$column" "$work/runs/$index.$round")" 'BEGIN { print (b > 0 ? a / b : 0) }'
        done >"$work/runs/peer.$index.$column"
    done
    goal "below ${names[$index]}, client CPU < 1x:" "$(median "$(cat "$work/runs/peer.$index.1")")" 0.9999
    goal "below ${names[$index]}, peak RSS < 1x:" "$(median "$(cat "$work/runs/peer.$index.4")")" 0.9999
done
echo "goals for the lock, holder and module together, beside minimal_saver, median ratios:"
goal "client CPU <= 1.5x:" "$(median_ratio "$last" 1)" 1.5
goal "client CPU at rest <= 1.5x:" "$(median_ratio "$last" 2)" 1.5

# Start-up: exec to the mapped full-screen window and to held grabs, the
# median of $starts a round over all rounds, the programs rotated.
echo
if [ ! -x "$build/bench/startup_probe" ]; then
    echo "start-up times left out: no $build/bench/startup_probe (it needs libxtst-dev)"
else
    starters=("scurrimps /s" "scurrimps /s locked")
    starter_commands=("${saver[*]}" "${lock[*]}")
    if command -v i3lock >/dev/null; then
        starters+=("i3lock -n")
        starter_commands+=("i3lock -n")
    fi
    for ((round = 0; round < rounds; round++)); do
        for ((k = 0; k < ${#starters[@]}; k++)); do
            index=$(((k + round) % ${#starters[@]}))
            echo "+ round $round: startup_probe ${starter_commands[$index]}  ($starts times)" >&2
            for ((i = 0; i < starts; i++)); do
                sleep 0.5
                # shellcheck disable=SC2086
                "$build/bench/startup_probe" ${starter_commands[$index]}
            done >>"$work/starts.$index"
        done
    done
    echo "exec to the mapped full-screen window and to held grabs, ms, median of $((starts * rounds)) [lowest, highest]:"
    echo
    echo "| program | window | grabs |"
    echo "|---|---|---|"
    for index in "${!starters[@]}"; do
        # shellcheck disable=SC2046
        printf '| %s | %s | %s |\n' "${starters[$index]}" \
            "$(spread ms $(cut -d' ' -f1 "$work/starts.$index"))" "$(spread ms $(cut -d' ' -f2 "$work/starts.$index"))"
    done
    command -v i3lock >/dev/null || echo "| i3lock -n | not installed | |"
fi

# The lock beside i3lock -n, in turn on the same display, $rounds rounds in
# rotated order: CPU time in the first $settle s and over $seconds s at
# rest after it, voluntary context switches at rest, peak resident memory
# at the end of that and again after $cycles prompts opened and closed (a
# key, then Escape: i3lock shows its indicator and clears it). Each side
# counts all of its processes.
echo
if ! command -v xdotool >/dev/null || ! command -v i3lock >/dev/null; then
    echo "the lock beside i3lock left out: it needs xdotool and i3lock"
    exit 0
fi
prompt_cycles() {
    local i
    for ((i = 0; i < cycles; i++)); do
        xdotool key a
        sleep 0.03
        xdotool key Escape
    done
    sleep 1
}
lockers=("scurrimps /s locked" "i3lock -n")
locker_commands=("${lock[*]}" "i3lock -n")
lock_run() {  # lock_run INDEX ROUND: "start_ns rest_ns switches peak_kb peak_after_kb processes"
    local index=$1 start rest switches peak processes
    sleep 1
    echo "+ round $2: ${locker_commands[$index]} &  ($seconds s, then $cycles prompts)" >&2
    # shellcheck disable=SC2086
    ${locker_commands[$index]} >"$work/client.log" 2>&1 &
    client_pid=$!
    sleep "$settle"
    start=$(tree_sum "$client_pid" run_ns)
    switches=$(tree_sum "$client_pid" status_field voluntary_ctxt_switches)
    sleep "$seconds"
    kill -0 "$client_pid" 2>/dev/null || { echo "${lockers[$index]} ended early:" >&2; cat "$work/client.log" >&2; exit 1; }
    rest=$(($(tree_sum "$client_pid" run_ns) - start))
    switches=$(($(tree_sum "$client_pid" status_field voluntary_ctxt_switches) - switches))
    peak=$(tree_sum "$client_pid" status_field VmHWM)
    processes=$(tree_pids "$client_pid" | wc -l)
    prompt_cycles
    echo "$start $rest $switches $peak $(tree_sum "$client_pid" status_field VmHWM) $processes" >"$work/runs/lock.$index.$2"
    stop_client
}
for ((round = 0; round < rounds; round++)); do
    lock_run $((round % 2)) "$round"
    lock_run $(((round + 1) % 2)) "$round"
done
labels=("client CPU s, first $settle s" "client CPU s, $seconds s at rest" "voluntary ctxsw, $seconds s at rest"
    "peak RSS kB at start" "peak RSS kB after $cycles prompts")
echo "the lock (holder + module, $(cut -d' ' -f6 "$work/runs/lock.0.0") processes) beside i3lock -n" \
    "($(cut -d' ' -f6 "$work/runs/lock.1.0") processes), median of $rounds rounds [lowest, highest]:"
echo
echo "| | scurrimps /s locked | i3lock -n | lock / i3lock |"
echo "|---|---|---|---|"
for column in 1 2 3 4 5; do
    ours=() theirs=() ratios=()
    for ((round = 0; round < rounds; round++)); do
        a=$(cut -d' ' -f"$column" "$work/runs/lock.0.$round")
        b=$(cut -d' ' -f"$column" "$work/runs/lock.1.$round")
        ours+=("$a") theirs+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print (b > 0 ? a / b : 0) }')")
    done
    printf '%s\n' "${ratios[@]}" >"$work/runs/lockratio.$column"
    unit=n
    [ "$column" -le 2 ] && unit=s
    ratio=$(spread x "${ratios[@]}")
    [ "$(median "${theirs[@]}")" = 0 ] && ratio="- (i3lock: none)"
    echo "| ${labels[$((column - 1))]} | $(spread "$unit" "${ours[@]}") | $(spread "$unit" "${theirs[@]}") | $ratio |"
done
echo
echo "goals for the lock beside i3lock -n, all processes of each, median ratios:"
goal "peak RSS at start <= i3lock's:" "$(median "$(cat "$work/runs/lockratio.4")")" 1
goal "peak RSS after $cycles prompts <= i3lock's:" "$(median "$(cat "$work/runs/lockratio.5")")" 1
