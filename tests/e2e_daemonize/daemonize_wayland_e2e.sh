#!/usr/bin/env bash
# End-to-end tests of -f (--daemonize) on Wayland: on a headless compositor of
# the test's own, run as an ordinary user, the command returns 0 once the
# screen is covered and the lock held (ext-session-lock's "locked", or the
# layer surfaces shown with the input inhibitor), the saver going on in the
# background; a lock that the compositor refuses makes the command fail; and
# swayidle -w, which waits for its command, goes on while the lock runs.
#
# usage: daemonize_wayland_e2e.sh CASE SCURRIMPS PPM_COLOURS XPROBE PAM_WRAPPER PAM_MATRIX
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
ppm_colours=${3:?path of ppm_colours}
xprobe=${4:?path of xprobe}
pam_wrapper=${5:?path of libpam_wrapper.so}
pam_matrix=${6:?path of pam_matrix.so}

SCREEN_WIDTH=640
SCREEN_HEIGHT=480
PASSWORD=abc
ENCODED_PASSWORD=kiC    # abc as control.ini stores it
LOGIN_PASSWORD=Zik-7pw  # the login lock's, as the test's own PAM knows it

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=../e2e_wayland/wayland_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_wayland/wayland_lib.sh"
begin_run scurrimps-daemonize-wayland-e2e
saver=""
sway=""
weston=""
swayidle=""
session_env=()
ini=$SCURRIMPS_CONFIG_DIR/control.ini

write_locked_config() {
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=%s\r\n' "$ENCODED_PASSWORD" >"$ini"
    [ "$(id -u)" = 0 ] && chown "$TEST_USER" "$ini"
}

# run_daemonized ARGS...: the program with ARGS and -f in the session,
# waited for; its exit code in code, its error output in $work/command.err.
run_daemonized() {
    code=0
    in_session timeout 20 "$program" "$@" -f >"$work/command.out" 2>"$work/command.err" || code=$?
}

# background_savers PATTERN: the savers of this run's session whose command
# line is PATTERN, one pid a line.
background_savers() {
    local pid
    for pid in $(pgrep -x -f "$1"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$runtime" && echo "$pid"
    done
}

# find_background_saver PATTERN: the one that the command left, in saver,
# ended with the run.
find_background_saver() {
    saver=$(background_savers "$1" | head -n1)
    [ -n "$saver" ] || fail "no saver '$1' runs in the background"
    started+=("$saver")
}

# expect_covered WHAT: a shot taken right after the command returned shows
# nothing of the desktop (sway's background is red).
expect_covered() {
    local white black red other
    read -r white black red other < <(screen_colours) || fail "$1: no shot"
    [ "$red" = 0 ] || fail "$1: the desktop shows when the command returns ($white $black $red $other)"
    [ "$black" -gt $((SCREEN_WIDTH * SCREEN_HEIGHT / 2)) ] || fail "$1: the screen is not black"
}

desktop_shows() { read -r _ _ red _ < <(screen_colours) && [ "$red" -gt 0 ]; }

dialog_over_saver() { read -r _ _ red other < <(screen_colours) && [ "$red" = 0 ] && [ "$other" -gt 1000 ]; }

# wait_gone PID WHAT: PID, no child of this shell, ends within 10 s.
wait_gone() {
    local i
    for ((i = 0; i < 100; i++)); do
        alive "$1" || return 0
        sleep 0.1
    done
    fail "$2: still running after 10s"
}

# unlock_with PASSWORD WHAT: a key brings the prompt over the lock, and the
# password ends the saver in the background; the desktop shows again.
unlock_with() {
    type_keys a
    poll_until 10 "$2: no prompt after a key" dialog_over_saver
    alive "$saver" || fail "$2: the lock ended before its password"
    type_keys "$1" -k Return
    wait_gone "$saver" "$2: the lock after its password"
    poll_until 10 "$2: the desktop does not show after the password" desktop_shows
}

# The module's lock and an unprotected saver: each command returns 0 with
# the screen covered, and the saver goes on in the background until its
# password or a key ends it.
case_lock_returns_once_locked() {
    prepare_user_workspace
    write_locked_config
    start_sway 1
    run_daemonized /s
    expect_code 0 "$code" "/s -f, protected"
    expect_covered "/s -f, protected"
    find_background_saver "$program /s -f"
    keep_shot locked
    unlock_with "$PASSWORD" "/s -f, protected"

    rm -f "$ini"
    run_daemonized /s
    expect_code 0 "$code" "/s -f"
    expect_covered "/s -f"
    find_background_saver "$program /s -f"
    type_keys a
    wait_gone "$saver" "the saver after a key"
}

# A lock that cannot be had fails the command as it fails without -f: weston
# offers no lock at all, and on sway a second lock from another session
# (so not a previous instance) is refused while the first holds the input.
case_failure_to_lock_is_the_exit_code() {
    prepare_user_workspace
    write_locked_config
    start_weston
    run_daemonized /s
    expect_code 2 "$code" "/s -f, protected, on weston"
    expect_one_line "$work/command.err"
    [ -z "$(background_savers "$program /s -f")" ] || fail "a saver runs on in the background on weston"
    kill "$weston"
    wait "$weston" 2>/dev/null

    start_sway 1
    run_daemonized /s
    expect_code 0 "$code" "the first lock"
    find_background_saver "$program /s -f"
    local first=$saver other=$work/run2
    mkdir -p "$other"
    chmod 700 "$other"
    [ "$(id -u)" = 0 ] && chown "$TEST_USER" "$other"
    code=0
    ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$other" \
        WAYLAND_DISPLAY="$runtime/$wayland_display" SCURRIMPS_CONFIG_DIR="$SCURRIMPS_CONFIG_DIR" \
        timeout 20 "$program" /s -f >"$work/second.out" 2>"$work/second.err" || code=$?
    expect_code 2 "$code" "a second lock -f while the first holds the input"
    expect_one_line "$work/second.err"
    saver=$first
    alive "$saver" || fail "the refused lock ended the first"
    unlock_with "$PASSWORD" "the first lock"
}

# The README's recipe, quickened: swayidle -w starts the login lock with -f
# after an idle second; the lock comes, and swayidle goes on while it runs
# (its next timeout, two idle seconds later, runs too); a second start, as
# before-sleep's would be, leaves it as it is; the login password ends it.
case_swayidle_locks_and_goes_on() {
    command -v swayidle >/dev/null || fail "swayidle is missing: run tools/setup.sh --tests"
    prepare_user_workspace
    local user services=$work/pam/pam.d passdb=$work/pam/passdb
    user=$(test_user)
    [ -n "$user" ] || user=$(id -un)
    mkdir -p "$services"
    printf '%s:%s:scurrimps\n' "$user" "$LOGIN_PASSWORD" >"$passdb"
    printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' \
        "$pam_matrix" "$passdb" "$pam_matrix" "$passdb" >"$services/scurrimps"
    chmod -R a+rX "$work/pam"
    # shellcheck disable=SC2064  # the names as they are now
    trap "find /tmp -maxdepth 1 -name 'pam.?' -user '$user' -newer '$passdb' -exec rm -rf {} + 2>/dev/null; cleanup" EXIT
    start_sway 1
    start_command swayidle ${as_user[@]+"${as_user[@]}"} env -i PATH="$work/bin:/usr/bin:/bin" \
        XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland_display" SCURRIMPS_CONFIG_DIR="$SCURRIMPS_CONFIG_DIR" \
        LD_PRELOAD="$pam_wrapper" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$services" \
        PAM_WRAPPER_DISABLE_DEEPBIND=1 UID_WRAPPER_DISABLE_DEEPBIND=1 \
        swayidle -w timeout 1 'scurrimps /s --lock -f' timeout 3 "touch $runtime/went_on"
    poll_until 10 "swayidle did not start the lock" eval '[ -n "$(background_savers "scurrimps /s --lock -f")" ]'
    find_background_saver "scurrimps /s --lock -f"
    poll_until 10 "the lock does not cover the screen" eval '! desktop_shows'
    poll_until 10 "swayidle did not go on while the lock runs" test -e "$runtime/went_on"
    alive "$saver" || fail "the lock ended by itself"
    alive "$swayidle" || fail "swayidle ended"
    # before-sleep's start while the lock runs: refused at once, the lock holds on
    run_daemonized /s --lock
    expect_code 2 "$code" "a second login lock while the first runs"
    alive "$saver" || fail "a second login lock ended the first"
    desktop_shows && fail "a second login lock showed the desktop"
    # no new lock once the password is given
    kill "$swayidle"
    unlock_with "$LOGIN_PASSWORD" "the login lock that swayidle started"
}

run_case
