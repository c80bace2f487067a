# What the end-to-end scripts share: an Xvfb of the run's own, a workspace
# with its own configuration directory, removed with every process the run
# started however it ends, bounded waits for processes and windows, and the
# screen's pixel counts. Sourced, not run.
#
# The script sets case_name, scurrimps (the program), xprobe, SCREEN_WIDTH
# and SCREEN_HEIGHT, and may set XVFB_OPTIONS (an array of more options for
# the server, such as -dpi 192), case_label, which FAIL and PASS name (the
# case name by default), and window_manager=wm with wm_ready (the path of
# tests/e2e_dialogs' wm_ready) for a run under openbox. It may define fail_details, which reports a failure
# (the programs' logs by default), and display_ready, which runs once the
# display is up. It calls begin_run PREFIX before anything else and run_case
# last.

# xdotool types text beyond ASCII only in a UTF-8 locale: where none is set
# (a minimal system), C.UTF-8, which glibc has built in.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

# The program as every run sees it: the saver window's class, the dialogs'
# title, the default zik count, a sprite's edge, and the ordinary user that
# runs it where the test itself runs as root.
SAVER_CLASS=WindowsScreenSaverClass
DISPLAY_NAME=Scurrimps
DEFAULT_ZIKS=8
SPRITE_SIZE=48
TEST_USER=scurrimps-e2e

# begin_run PREFIX: the workspace, $work, with the configuration directory in
# it, and the traps that clean up after the run.
begin_run() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    export SCURRIMPS_CONFIG_DIR=$work/config
    mkdir -p "$SCURRIMPS_CONFIG_DIR"
    started=()
    trap cleanup EXIT
    trap 'exit 130' INT TERM HUP
}

# Asks every process started here to end, and forces the ones that do not
# within two seconds.
cleanup() {
    local pid i
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${started[@]}"; do
        for ((i = 0; i < 20; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}

fail() {
    echo "FAIL (${case_label:-$case_name}): $*" >&2
    if declare -F fail_details >/dev/null; then
        fail_details
    else
        print_logs
    fi
    exit 1
}

# The error output of every program started here, and the server's.
print_logs() {
    local log
    for log in "$work"/*.err "$work"/xvfb.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
}

# Every tool runs with a hard time limit, so that no step can hang the test.
probe() { timeout 10 "$xprobe" "$@"; }
xdo() { timeout 10 xdotool "$@" || fail "xdotool $* failed"; }

# shot NAME: keeps a screenshot when SCURRIMPS_E2E_SHOTS names a directory.
shot() {
    local dir=${SCURRIMPS_E2E_SHOTS:-}
    [ -n "$dir" ] && [ -n "${DISPLAY:-}" ] || return 0
    mkdir -p "$dir"
    local base="$dir/$case_name${window_manager:+-$window_manager}-$1"
    if command -v convert >/dev/null; then
        timeout 10 xwd -root -silent | timeout 10 convert xwd:- "$base.png"
    else
        timeout 10 xwd -root -silent -out "$base.xwd"
    fi
}

# Under a window manager (window_manager=wm) the display is ready once
# openbox manages windows; without openbox installed the run is skipped
# (exit 77). Without one asked for, nothing.
start_window_manager() {
    [ "${window_manager:-}" = wm ] || return 0
    command -v openbox >/dev/null || { echo "SKIP: no window manager (openbox) installed"; exit 77; }
    openbox --sm-disable >"$work/wm.out" 2>"$work/wm.err" &
    started+=($!)
    local i
    for ((i = 0; i < 20; i++)); do
        timeout 10 "$wm_ready" 1 && return 0
        if ! alive "${started[-1]}"; then
            wait "${started[-1]}"
            fail "openbox ended with code $? before it managed a window"
        fi
    done
    fail "openbox manages no window after 20s"
}

# Clients try the display's abstract socket first, and a server of an earlier
# run that is still ending can hold it for the same number for a moment: its
# clients then find no display. Waits until one connects.
wait_display_accepts() {
    local i
    for ((i = 0; i < 100; i++)); do
        probe screen >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "no client can connect to $DISPLAY"
}

# Starts one Xvfb on a display number picked at random from a wide range; the
# number in $work/display once the server is ready. A server of an earlier run
# that is still ending can hold its display's sockets for a moment, and
# reusing its number then could leave this run with no display: so numbers are
# not taken in order. 1 when the number was taken and another is to be tried.
try_start_xvfb() {
    local number=$((1000 + RANDOM % 30000))
    : >"$work/display"
    # -wr: a white root, so any part of the screen the saver fails to cover
    # shows up as white; -noreset: the server does not start afresh each time
    # its last client leaves (the probe that waits for it, say), which would
    # refuse a client connecting at that moment and drop what xset and xrdb set.
    Xvfb ":$number" -displayfd 3 -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -nolisten tcp -wr -noreset \
        ${XVFB_OPTIONS[@]+"${XVFB_OPTIONS[@]}"} 3>"$work/display" 2>"$work/xvfb.log" &
    local pid=$! i
    started+=("$pid")
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/display" ] && grep -q $'\n' "$work/display" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
}

start_display() {
    command -v Xvfb >/dev/null || fail "Xvfb is missing: run tools/setup.sh"
    command -v xdotool >/dev/null || fail "xdotool is missing: run tools/setup.sh"
    local attempt
    for ((attempt = 0; attempt < 5; attempt++)); do
        if try_start_xvfb; then
            DISPLAY=":$(head -n1 "$work/display")"
            export DISPLAY
            wait_display_accepts
            if declare -F display_ready >/dev/null; then
                display_ready
            fi
            return 0
        fi
    done
    fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log" 2>/dev/null)"
}

# start_program NAME ARGS...: runs scurrimps in the background; its pid in
# the variable NAME, its output in $work/NAME.out and .err.
start_program() {
    local name=$1
    shift
    start_command "$name" "$scurrimps" "$@"
}

# start_command NAME COMMAND...: as start_program, for a command that runs
# scurrimps in its own process (env, setpriv, ...).
start_command() {
    local name=$1
    shift
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    started+=($!)
    printf -v "$name" '%s' "$!"
}

alive() { kill -0 "$1" 2>/dev/null; }

# map_keysyms KEYSYM...: puts each keysym on a key of its own (from keycode
# 255 down), so that xdotool types it as it is. Without that, xdotool binds
# a spare key to the keysym for each character and unbinds it at once, and a
# program that reads the keymap only after that finds nothing on the key.
map_keysyms() {
    local code=255 sym
    for sym in "$@"; do
        timeout 10 xmodmap -e "keycode $code = $sym" || fail "xmodmap cannot map $sym"
        code=$((code - 1))
    done
}

# start_bells: from now on every bell the server rings is a line in
# $work/bells.out ($xbells, the script's path of xbells, listens).
start_bells() {
    timeout 170 "$xbells" >"$work/bells.out" 2>"$work/bells.err" &
    started+=($!)
    local i
    for ((i = 0; i < 50; i++)); do
        grep -q ready "$work/bells.out" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "xbells does not listen: $(cat "$work/bells.err")"
}

bells_rung() { grep -c bell "$work/bells.out"; }

# expect_bells COUNT WHAT: COUNT bells rung since start_bells, within 5 s.
expect_bells() {
    local i
    for ((i = 0; i < 50; i++)); do
        [ "$(bells_rung)" -ge "$1" ] && break
        sleep 0.1
    done
    sleep 0.2  # and no more
    [ "$(bells_rung)" = "$1" ] || fail "$2: $(bells_rung) bells, expected $1"
}

# The saver (/s) running and ready for input: its window, in saver_window,
# shown, and the keyboard and pointer held, so that what xdotool sends
# reaches it. Its pid is in saver.
start_saver() {
    start_program saver /s
    saver_window=$(wait_window find-class "$SAVER_CLASS" "$saver") || exit 1
    local i
    for ((i = 0; i < 50; i++)); do
        probe grab-held && return 0
        sleep 0.1
    done
    fail "the saver does not hold the keyboard and pointer"
}

# wait_exit PID SECONDS: the exit code of PID once it has ended; fails when
# it is still running after SECONDS.
wait_exit() {
    local pid=$1 limit=$2 i
    for ((i = 0; i < limit * 10; i++)); do
        if ! alive "$pid"; then
            wait "$pid"
            return $?
        fi
        sleep 0.1
    done
    fail "process $pid still running after ${limit}s"
}

expect_code() {
    local expected=$1 actual=$2 what=$3
    [ "$actual" = "$expected" ] || fail "$what: exit code $actual, expected $expected"
}

# test_user: the ordinary user, $TEST_USER, that runs a program where the
# test is root (for whom a file's permissions count, and whom XScreenSaver
# serves); created when missing. Prints the user's name, or nothing when the
# test already runs unprivileged.
test_user() {
    [ "$(id -u)" -ne 0 ] && return 0
    # tests run in parallel: one at a time makes the user, under a lock on
    # /etc itself (a lock file of its own would be left behind)
    PATH="$PATH:/usr/sbin:/sbin" flock /etc sh -c 'id -u "$1" >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$1"' \
        sh "$TEST_USER" >&2 || fail "cannot create the test user $TEST_USER"
    echo "$TEST_USER"
}

# start_saver_as_test_user ARGS...: the saver, in the background as "saver",
# run as the test user (who owns $work) where the test is root, else as is.
start_saver_as_test_user() {
    local user
    user=$(test_user) || exit 1
    if [ -n "$user" ]; then
        chown -R "$user" "$work"
        XDG_RUNTIME_DIR= start_command saver setpriv --reuid="$user" --regid="$user" --clear-groups -- \
            "$scurrimps" "$@"
    else
        start_program saver "$@"
    fi
}

# Runs a command as the unprivileged test user when run as root, else as is.
as_test_user() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid="$TEST_USER" --regid="$(id -g "$TEST_USER")" --clear-groups -- "$@"
    else
        "$@"
    fi
}

# poll_until SECONDS WHAT COMMAND...: runs COMMAND (its output dropped) every
# tenth of a second until it succeeds; fails naming WHAT when it has not after
# SECONDS.
poll_until() {
    local limit=$1 what=$2 i
    shift 2
    for ((i = 0; i < limit * 10; i++)); do
        "$@" >/dev/null && return 0
        sleep 0.1
    done
    fail "$what (waited ${limit}s)"
}

# expect_one_line FILE: FILE, a program's error output, holds one line.
expect_one_line() {
    local file=$1 lines
    lines=$(wc -l <"$file")
    [ "$lines" = 1 ] || fail "expected one line on stderr, got $lines: $(cat "$file")"
}

viewable() { [ "$(probe geometry "$1" | cut -d' ' -f6)" = 1 ]; }

# wait_window find-class|find-name TEXT PID: the id of the first viewable
# window found; fails when PID ends first or nothing shows within 10 s. It runs
# in a command substitution, so its caller adds "|| exit 1".
wait_window() {
    local how=$1 text=$2 pid=$3 i id
    for ((i = 0; i < 100; i++)); do
        for id in $(probe "$how" "$text"); do
            if viewable "$id"; then
                echo "$id"
                return 0
            fi
        done
        alive "$pid" || fail "the program ended before its window showed"
        sleep 0.1
    done
    fail "no window $how '$text' after 10s"
}

# write_locked_config: a control.ini that protects the saver with the
# password whose stored form is $ENCODED_PASSWORD (kiC, "abc", unless set).
write_locked_config() {
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=%s\r\n' \
        "${ENCODED_PASSWORD:-kiC}" >"$SCURRIMPS_CONFIG_DIR/control.ini"
}

# wait_held WHO: the window of $saver shown and the keyboard and pointer
# held, so that what xdotool sends reaches it; WHO names it in a failure.
wait_held() {
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    local i
    for ((i = 0; i < 100; i++)); do
        probe grab-held && return 0
        alive "$saver" || fail "$1 ended before it held the keyboard and pointer"
        sleep 0.1
    done
    fail "$1 does not hold the keyboard and pointer"
}

# The viewable windows named TEXT, one id a line.
windows_named() {
    local id
    for id in $(probe find-name "$1"); do
        viewable "$id" && echo "$id"
    done
}

# wait_windows TEXT COUNT PID WHAT: waits until exactly COUNT viewable windows
# are named TEXT; fails after 10 s, or when PID ends first. WHAT says in the
# failure what was expected.
wait_windows() {
    local text=$1 count=$2 pid=$3 what=$4 i found
    for ((i = 0; i < 100; i++)); do
        found=$(windows_named "$text" | wc -l)
        [ "$found" = "$count" ] && return 0
        if ! alive "$pid"; then
            wait "$pid"
            fail "$what: the program ended with code $?"
        fi
        sleep 0.1
    done
    fail "$what: $found windows named '$text' after 10s, expected $count"
}

# wait_ziks shown|alone: samples the screen for up to 5 s until it shows a
# zik (white pixels) and, given "alone", nothing but black and white. The
# last counts of white and of other pixels stay in white and other; the
# status says whether the ziks came.
wait_ziks() {
    local i
    for ((i = 0; i < 50; i++)); do
        read -r white _ other < <(probe pixels) || fail "cannot read the screen"
        if [ "$white" -gt 0 ] && { [ "$1" = shown ] || [ "$other" = 0 ]; }; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Runs the case the command line names, and says PASS once it is through.
run_case() {
    local fn="case_$case_name"
    declare -F "$fn" >/dev/null || { echo "unknown case: $case_name" >&2; exit 2; }
    "$fn"
    echo "PASS (${case_label:-$case_name})"
}
