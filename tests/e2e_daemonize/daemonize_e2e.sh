#!/usr/bin/env bash
# End-to-end tests of -f (--daemonize) on an X server of each test's own
# (Xvfb): the command returns 0 only once the screen is covered and the
# keyboard and pointer held, the saver going on in the background, and a
# saver that cannot hold them makes the command fail as it would without -f.
#
# usage: daemonize_e2e.sh CASE SCURRIMPS XPROBE
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
PASSWORD=abc

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-daemonize-e2e
saver=""   # the saver in the background, once found

# run_daemonized ARGS...: scurrimps ARGS -f, waited for; its exit code in
# code, its output in $work/command.out and .err.
run_daemonized() {
    code=0
    timeout 20 "$scurrimps" "$@" -f >"$work/command.out" 2>"$work/command.err" || code=$?
}

# background_savers ARGS...: the savers started as scurrimps ARGS -f on this
# run's display (their modules are started without -f), one pid a line.
background_savers() {
    local pid
    for pid in $(pgrep -x -f "$scurrimps $* -f"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
    done
}

# The saver that the command left in the background, in saver, and ended
# with the run.
find_background_saver() {
    saver=$(background_savers "$@" | head -n1)
    [ -n "$saver" ] || fail "no saver runs in the background after '$* -f'"
    started+=("$saver")
}

# expect_held_at_once WHAT: right after the command returned, no other
# client can take the keyboard or the pointer, and the screen shows nothing
# but the saver: black, and the white of a few ziks at most (the root is
# white, so any part left uncovered shows).
expect_held_at_once() {
    probe grab-held || fail "$1: the keyboard and pointer are not held when the command returns"
    local white black other
    read -r white black other < <(probe pixels) || fail "cannot read the screen"
    [ "$other" = 0 ] || fail "$1: $other pixels neither black nor white"
    [ "$white" -lt $((30 * SPRITE_SIZE * SPRITE_SIZE)) ] ||
        fail "$1: the screen is not covered when the command returns ($white white pixels)"
    [ "$black" -gt $((SCREEN_WIDTH * SCREEN_HEIGHT / 2)) ] || fail "$1: the screen is not black"
}

prompt_shown() { [ -n "$(windows_named "$DISPLAY_NAME")" ]; }

# wait_gone PID WHAT: PID, which is no child of this shell, ends within 10 s.
wait_gone() {
    local i
    for ((i = 0; i < 100; i++)); do
        alive "$1" || return 0
        sleep 0.1
    done
    fail "$2: still running after 10s"
}

# A protected saver and the login lock: the command returns 0 with the grabs
# held and the screen black, and not before: while another client holds the
# input for half a second, which the lock waits out, the command waits too.
# The lock runs on in the background, in a session of its own, and only the
# password (the module's) ends it.
case_lock_returns_once_held() {
    start_display
    write_locked_config
    timeout 0.5 "$xprobe" grab >"$work/grabber.out" 2>"$work/grabber.err" &
    local grabber=$!
    started+=("$grabber")
    poll_until 10 "the other client does not hold the input" grep -q grabbed "$work/grabber.out"
    run_daemonized /s
    alive "$grabber" && fail "the command returned while another client held the input"
    expect_code 0 "$code" "/s -f, protected"
    expect_held_at_once "/s -f, protected"
    find_background_saver /s
    [ "$(ps -o sid= -p "$saver" | tr -d ' ')" = "$saver" ] || fail "the lock is not in a session of its own"
    [ -s "$work/command.out" ] && fail "the command wrote: $(cat "$work/command.out")"
    shot held
    xdo key a
    poll_until 10 "no unlock prompt after a key" prompt_shown
    xdo type "$PASSWORD"
    xdo key Return
    wait_gone "$saver" "the lock after the password"
    probe can-grab || fail "the keyboard and pointer are still held after the password"

    # the login lock, --lock before or after -f alike; SIGTERM ends it on purpose
    run_daemonized /s --lock
    expect_code 0 "$code" "/s --lock -f"
    expect_held_at_once "/s --lock -f"
    find_background_saver /s --lock
    kill -TERM "$saver"
    wait_gone "$saver" "the login lock after SIGTERM"
}

# A saver that cannot hold the input makes the command fail with the code it
# has without -f: another client holds the keyboard and pointer.
case_failure_to_lock_is_the_exit_code() {
    start_display
    write_locked_config
    timeout 60 "$xprobe" grab >"$work/grabber.out" 2>"$work/grabber.err" &
    started+=($!)
    poll_until 10 "the other client does not hold the input" grep -q grabbed "$work/grabber.out"
    local args
    for args in "/s" "/s --lock"; do
        # shellcheck disable=SC2086
        run_daemonized $args
        expect_code 2 "$code" "$args -f with the input held by another client"
        grep -q "cannot grab the keyboard and mouse" "$work/command.err" ||
            fail "$args -f: unexpected message: $(cat "$work/command.err")"
        # shellcheck disable=SC2086
        [ -z "$(background_savers $args)" ] || fail "$args -f: a saver runs on in the background"
    done
    # and a command line that the saver refuses, before anything starts
    code=0
    timeout 10 "$scurrimps" /c -f >"$work/command.out" 2>"$work/command.err" || code=$?
    expect_code 2 "$code" "/c -f"
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "a saver window shows after a refusal"
}

# An unprotected saver: the command returns once the saver covers the
# screen; any key ends it as before; a second one while it runs returns 0
# at once and leaves one saver.
case_saver_returns_once_shown() {
    start_display
    run_daemonized /s
    expect_code 0 "$code" "/s -f"
    expect_held_at_once "/s -f"
    find_background_saver /s
    run_daemonized /s
    expect_code 0 "$code" "a second /s -f"
    [ "$(background_savers /s | wc -l)" = 1 ] || fail "not one saver runs after a second /s -f"
    alive "$saver" || fail "the second /s -f ended the first"
    xdo key a
    wait_gone "$saver" "the saver after a key"
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "the saver window stays after a key"
}

run_case
