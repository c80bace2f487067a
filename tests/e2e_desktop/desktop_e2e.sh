#!/usr/bin/env bash
# End-to-end tests of Scurrimps among the desktop's programs: embedded mode in a
# window that a framework gives it (a stand-in client, the real XScreenSaver
# daemon, xsecurelock), the command line without a display, and the idle
# machinery of the full-screen saver (the X server's own screen saver,
# xss-lock's sleep lock).
#
# usage: desktop_e2e.sh CASE SCURRIMPS XPROBE FRAMEWORK_WINDOW ZIKVIEW
#
# Each run starts its own Xvfb on a free display and its own configuration
# directory, and removes both, with every process it started, however it ends.
# XScreenSaver refuses to run its savers as root: run as root, the case runs
# it as the unprivileged user scurrimps-e2e, which it creates when missing.
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
framework_window=${4:?path of framework_window}
zikview=${5:?path of zikview}

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
# Where the stand-in framework opens its window: inside the screen, with
# blue root all round it.
FRAME_X=200
FRAME_Y=150
FRAME_WIDTH=600
FRAME_HEIGHT=400

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-e2ek
saver=""      # pids set by start_program
framework=""

# A failure also shows the window tree and what the framework saw.
fail_details() {
    print_logs
    [ -n "${started[0]:-}" ] && ! alive "${started[0]}" && echo "--- the X server is gone" >&2
    [ -s "$work/framework.out" ] && { echo "--- framework.out" >&2; cat "$work/framework.out" >&2; }
    [ -n "${DISPLAY:-}" ] && { echo "--- windows" >&2; timeout 5 xwininfo -root -tree >&2; }
}

# --- the stand-in framework --------------------------------------------------

# Opens the framework's window; its id in frame_id (hex) and frame_decimal.
start_framework() {
    "$framework_window" "$FRAME_X" "$FRAME_Y" "$FRAME_WIDTH" "$FRAME_HEIGHT" \
        >"$work/framework.out" 2>"$work/framework.err" &
    framework=$!
    started+=("$framework")
    poll_until 10 "the framework window did not show" grep -q '^0x' "$work/framework.out"
    frame_id=$(grep -m1 '^0x' "$work/framework.out")
    frame_decimal=$((frame_id))
}

# The saver's window: the one window of the saver's class. Its id in
# saver_window once it is viewable.
find_saver_window() {
    local ids
    ids=$(probe find-class "$SAVER_CLASS") || return 1
    [ "$(wc -w <<<"$ids")" = 1 ] || return 1
    viewable "$ids" || return 1
    saver_window=$ids
}

# The saver's window fills the framework's window: the same rectangle on the
# screen, and not a window over the screen of its own (not override-redirect).
fills_framework() {
    find_saver_window || return 1
    local frame
    frame=$(probe geometry "$frame_id" | cut -d' ' -f1-4)
    [ "$(probe geometry "$saver_window")" = "$frame 0 1" ]
}

# Inside the framework's window only black and white, with some white: the
# ziks are there and every pixel of it is painted.
ziks_inside() {
    read -r inside_white _ inside_other < <(probe region "$frame_id") || return 1
    [ "$inside_white" -gt 0 ] && [ "$inside_other" = 0 ]
}

# Outside the framework's window the screen is still all the root's blue.
blue_outside() {
    local width height frame_w frame_h other
    read -r width height < <(probe screen)
    read -r _ _ frame_w frame_h _ < <(probe geometry "$frame_id")
    read -r _ _ other < <(probe pixels)
    [ "$other" = $((width * height - frame_w * frame_h)) ]
}

# Two looks at the framework's window, a while apart, differ.
ziks_move() {
    local first i
    first=$(probe digest "$frame_id") || return 1
    for ((i = 0; i < 50; i++)); do
        sleep 0.1
        [ "$(probe digest "$frame_id")" != "$first" ] && return 0
    done
    return 1
}

# What every embedded-mode run in the framework's window shows.
check_hosted_saver() {
    poll_until 10 "no saver window fills the framework's window" fills_framework
    poll_until 10 "no ziks inside the framework's window" ziks_inside
    [ "$inside_white" -le $((30 * SPRITE_SIZE * SPRITE_SIZE)) ] ||
        fail "$inside_white white pixels: more than the ziks can show"
    ziks_move || fail "the ziks do not move"
    blue_outside || fail "the saver painted outside the framework's window"
    [ "$(probe top)" = "$frame_id" ] || fail "a window of the saver's own is on the screen"
    probe can-grab || fail "the keyboard or pointer is held: another client cannot grab them"
    alive "$saver" || fail "the saver ended by itself"
}

expect_ends_on() {
    local signal=$1
    kill -s "$signal" "$saver"
    wait_exit "$saver" 5
    expect_code 0 $? "after SIG$signal"
    [ ! -s "$work/saver.err" ] || fail "the saver wrote errors: $(cat "$work/saver.err")"
}

# --- cases: embedded mode in the stand-in framework's window --------------------

# How the frameworks name the window: XScreenSaver sets XSCREENSAVER_WINDOW in
# hex, xsecurelock in decimal; previews pass it on the command line.
case_hosted_env_hex() {
    start_display
    start_framework
    XSCREENSAVER_WINDOW=$frame_id start_program saver --root
    check_hosted_saver
    expect_ends_on TERM
}

case_hosted_env_decimal() {
    start_display
    start_framework
    XSCREENSAVER_WINDOW=$frame_decimal start_program saver -root
    check_hosted_saver
    expect_ends_on TERM
}

case_hosted_window_id() {
    start_display
    start_framework
    start_program saver --window-id "$frame_id" --ziks 30
    check_hosted_saver
    expect_ends_on INT
}

case_hosted_window_id_decimal() {
    start_display
    start_framework
    # the environment names another window: the command line wins
    XSCREENSAVER_WINDOW=0x1 start_program saver -window-id "$frame_decimal" --ziks 1
    check_hosted_saver
    [ "$inside_white" -le $((SPRITE_SIZE * SPRITE_SIZE)) ] ||
        fail "$inside_white white pixels: more than one zik shows"
    expect_ends_on TERM
}

# Input is the framework's business: it reaches the framework's window, and
# the saver neither ends nor asks for a password, even with protection on.
case_hosted_ignores_input() {
    start_display
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n' \
        >"$SCURRIMPS_CONFIG_DIR/control.ini"
    start_framework
    XSCREENSAVER_WINDOW=$frame_id start_program saver --root
    check_hosted_saver
    xdo mousemove --sync $((FRAME_X + 100)) $((FRAME_Y + 100))
    xdo key a Escape Return F1
    xdo click 1
    xdo click 3
    xdo mousemove_relative 150 120
    local word
    for word in key button motion; do
        poll_until 5 "the framework's window got no $word" grep -qx "$word" "$work/framework.out"
    done
    sleep 0.5
    alive "$saver" || fail "input ended the saver"
    [ -z "$(windows_named "$DISPLAY_NAME")" ] || fail "input opened a dialog"
    ziks_move || fail "the ziks stopped after the input"
    probe can-grab || fail "the saver took the keyboard or pointer"
    expect_ends_on TERM
}

# The framework is the lock: with protection on in control.ini, embedded mode
# still guards nothing of its process. SIGINT ends it, it stays dumpable and
# keeps the core limit it was given.
case_hosted_protected_unguarded() {
    start_display
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n' \
        >"$SCURRIMPS_CONFIG_DIR/control.ini"
    start_framework
    local user
    user=$(test_user) || exit 1
    [ -z "$user" ] || chown -R "$user" "$work"
    # the signals at their defaults, as a framework leaves them, and a core
    # limit that a lock would take away
    start_command saver env --default-signal=INT bash -c 'ulimit -c 1024 && exec "$@"' bash \
        ${user:+setpriv --reuid="$user" --regid="$user" --clear-groups --} \
        "$scurrimps" --window-id "$frame_id"
    check_hosted_saver
    grep -Eq '^Max core file size +1048576 ' "/proc/$saver/limits" ||
        fail "embedded mode gave up its core dumps: $(grep 'core file' "/proc/$saver/limits")"
    if [ -n "$user" ]; then
        [ "$(stat -c %U "/proc/$saver/environ")" = "$user" ] || fail "embedded mode made itself undumpable"
    fi
    expect_ends_on INT
}

case_hosted_follows_size() {
    start_display
    start_framework
    start_program saver --window-id "$frame_id"
    check_hosted_saver
    local size
    for size in "300 200" "800 600"; do
        # shellcheck disable=SC2086
        xdo windowsize "$frame_id" $size
        poll_until 10 "the saver's window did not follow the size $size" fills_framework
        poll_until 10 "the framework's window at $size is not all painted" ziks_inside
        blue_outside || fail "at $size the saver painted outside the framework's window"
    done
    ziks_move || fail "the ziks stopped after the size changed"
    expect_ends_on TERM
}

# The framework going away ends the saver cleanly: no error, no busy loop.
case_hosted_window_destroyed() {
    start_display
    start_framework
    start_program saver --window-id "$frame_id"
    check_hosted_saver
    kill "$framework"
    wait_exit "$saver" 5
    expect_code 0 $? "after its window was destroyed"
    [ ! -s "$work/saver.err" ] || fail "the saver wrote errors: $(cat "$work/saver.err")"
}

# Frameworks start one copy a monitor, all at the same moment: each copy
# draws a colony of its own. Two windows of the same size side by side, two
# copies started together; in every look at both, the two differ.
case_hosted_copies_differ() {
    start_display
    local side x
    for side in left:40 right:532; do
        x=${side#*:} side=${side%:*}
        "$framework_window" "$x" 150 452 400 \
            >"$work/framework-$side.out" 2>"$work/framework-$side.err" &
        started+=($!)
        poll_until 10 "the $side framework window did not show" grep -q '^0x' "$work/framework-$side.out"
    done
    local left_id right_id
    left_id=$(grep -m1 '^0x' "$work/framework-left.out")
    right_id=$(grep -m1 '^0x' "$work/framework-right.out")
    "$scurrimps" --window-id "$left_id" >"$work/left.out" 2>"$work/left.err" &
    local left_saver=$!
    "$scurrimps" --window-id "$right_id" >"$work/right.out" 2>"$work/right.err" &
    local right_saver=$!
    started+=("$left_saver" "$right_saver")
    frame_id=$left_id poll_until 10 "no ziks in the left window" ziks_inside
    frame_id=$right_id poll_until 10 "no ziks in the right window" ziks_inside
    local look left_digest right_digest
    for look in 1 2 3 4 5; do
        left_digest=$(probe digest "$left_id") && right_digest=$(probe digest "$right_id") ||
            fail "cannot read the windows"
        [ "$left_digest" != "$right_digest" ] || fail "look $look: both copies show the same colony"
        sleep 0.3
    done
    alive "$left_saver" && alive "$right_saver" || fail "a copy ended by itself"
}

# Embedded mode marks no running copy: a framework's saver and the user's own
# full-screen saver run side by side.
case_hosted_beside_saver() {
    start_display
    start_framework
    start_program saver --window-id "$frame_id"
    check_hosted_saver
    local own=""
    start_program own /s
    poll_until 10 "the full-screen saver did not show beside embedded mode" saver_windows_shown 2
    xdo key a
    wait_exit "$own" 5
    expect_code 0 $? "the full-screen saver after a key"
    alive "$saver" || fail "embedded mode ended with the full-screen saver"
    expect_ends_on TERM
}

# saver_windows_shown COUNT: that many windows of the saver's class are viewable.
saver_windows_shown() {
    local id count=0
    for id in $(probe find-class "$SAVER_CLASS"); do
        viewable "$id" && count=$((count + 1))
    done
    [ "$count" = "$1" ]
}

# Without XSCREENSAVER_WINDOW, --root paints the desktop's background: under
# every other window, taking nothing from them.
case_hosted_root() {
    start_display
    start_framework
    env -u XSCREENSAVER_WINDOW "$scurrimps" --root >"$work/saver.out" 2>"$work/saver.err" &
    saver=$!
    started+=("$saver")
    poll_until 10 "no ziks on the root" root_shows_ziks
    [ "$(probe top)" = "$frame_id" ] || fail "the saver covers the framework's window"
    local inside_other
    read -r _ _ inside_other < <(probe region "$frame_id")
    [ "$inside_other" = $((FRAME_WIDTH * FRAME_HEIGHT)) ] ||
        fail "the saver painted over another program's window"
    probe can-grab || fail "the saver holds the keyboard or pointer"
    expect_ends_on TERM
}

# The whole screen but the framework's window is black and white, with ziks.
root_shows_ziks() {
    local white other
    read -r white _ other < <(probe pixels) || return 1
    [ "$white" -gt 0 ] && [ "$other" = $((FRAME_WIDTH * FRAME_HEIGHT)) ]
}

# One clear line and the exit code, for each wrong start of embedded mode.
case_hosted_refusals() {
    start_display
    local missing=0x3ffffff
    local -a table=(
        # code  environment                      arguments
        "1|XSCREENSAVER_WINDOW=$missing|--root"
        "1||--window-id $missing"
        "2|XSCREENSAVER_WINDOW=nonsense|--root"
        "2|XSCREENSAVER_WINDOW=0x12zz|--root"
        "2||--window-id"
        "2||--window-id 12abc"
        "2||--root --ziks 0"
        "2||--root --ziks 31"
        "2||--root --ziks"
        "2||--frobnicate"
    )
    local row code environment arguments actual
    for row in "${table[@]}"; do
        IFS='|' read -r code environment arguments <<<"$row"
        case_label="$case_name: $environment scurrimps $arguments"
        actual=0
        # shellcheck disable=SC2086
        env -u XSCREENSAVER_WINDOW $environment timeout 10 "$scurrimps" $arguments \
            >"$work/saver.out" 2>"$work/saver.err" || actual=$?
        expect_code "$code" "$actual" "scurrimps $arguments"
        expect_one_line "$work/saver.err"
        [ ! -s "$work/saver.out" ] || fail "it printed on stdout: $(cat "$work/saver.out")"
    done
    case_label=""
    grep -q -- "--frobnicate" "$work/saver.err" || fail "the message does not name the option"
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "a saver window stayed"
}

# --- cases: the real frameworks ------------------------------------------------


# A copy of the program that the test user can run, at a path of this run's
# own, so that its processes are told apart from those of other runs.
private_copy() {
    mkdir -p "$work/bin"
    cp "$scurrimps" "$work/bin/scurrimps"
    chmod 755 "$work" "$work/bin" "$work/bin/scurrimps"
    hosted=$work/bin/scurrimps
}

# pids of the private copy, running, however it was named when started.
hosted_pids() {
    local pid
    for pid in $(pgrep -x scurrimps); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$hosted" ] && echo "$pid"
    done
}

xscreensaver_ctl() {
    as_test_user env HOME="$xss_home" DISPLAY="$DISPLAY" timeout 10 xscreensaver-command "$@" \
        >>"$work/xscreensaver-command.out" 2>&1 || fail "xscreensaver-command $* failed"
}

# The pids of the savers that XScreenSaver started, from its log, one a line.
xscreensaver_hack_pids() {
    grep -o 'forked "[^"]*scurrimps --root" in pid [0-9]*' "$xss_home/xscreensaver.log" |
        grep -o '[0-9]*$'
}

# xscreensaver_started COUNT: XScreenSaver has started COUNT savers so far.
xscreensaver_started() { [ "$(xscreensaver_hack_pids | wc -l)" -ge "$1" ]; }

xscreensaver_running() {
    as_test_user env HOME="$xss_home" DISPLAY="$DISPLAY" timeout 5 xscreensaver-command -version \
        >/dev/null 2>&1
}

xscreensaver_grab_failures() {
    grep -iE "unable to grab|couldn't grab|grab.*(failed|AlreadyGrabbed|GrabFrozen|NotViewable|InvalidTime)" \
        "$xss_home/xscreensaver.log"
}

# XScreenSaver holds the screen with its own grabs and window, and shows the
# ziks on that window: once blanking, once locked, and the saver goes when
# it deactivates.
case_xscreensaver() {
    command -v xscreensaver >/dev/null || fail "xscreensaver is missing: run tools/setup.sh --tests"
    start_display
    test_user >/dev/null || exit 1
    private_copy
    xss_home=$work/home
    mkdir -p "$xss_home/config"
    # By its path: XScreenSaver looks in its own folder of hacks first, where
    # an installed copy may be.
    cat >"$xss_home/.xscreensaver" <<EOF
mode: one
selected: 0
timeout: 1:00:00
cycle: 0
lock: False
fade: False
unfade: False
splash: False
programs: $hosted --root \n
EOF
    [ "$(id -u)" = 0 ] && chown -R "$TEST_USER:$(id -g "$TEST_USER")" "$xss_home"
    as_test_user test -x "$hosted" ||
        fail "$TEST_USER cannot run $hosted: let TMPDIR be a directory every user can enter"
    as_test_user env -i HOME="$xss_home" DISPLAY="$DISPLAY" PATH="$work/bin:/usr/bin:/bin" \
        SCURRIMPS_CONFIG_DIR="$xss_home/config" \
        xscreensaver --no-splash --verbose --log "$xss_home/xscreensaver.log" \
        >"$work/xscreensaver.out" 2>"$work/xscreensaver.err" &
    started+=($!)
    poll_until 20 "XScreenSaver did not start" xscreensaver_running

    local step pid count=0
    for step in activate lock; do
        case_label="$case_name: $step"
        xscreensaver_ctl "-$step"
        count=$((count + 1))
        poll_until 20 "XScreenSaver started no saver" xscreensaver_started "$count"
        pid=$(xscreensaver_hack_pids | tail -n1)
        poll_until 10 "XScreenSaver's screen shows no ziks" only_ziks_on_screen
        probe grab-held || fail "XScreenSaver does not hold the keyboard and pointer"
        saver_in_given_window "$pid"
        [ "$(hosted_pids)" = "$pid" ] || fail "not one saver running: $(hosted_pids | xargs)"
        if xscreensaver_grab_failures; then fail "XScreenSaver could not grab"; fi
        [ "$step" = lock ] && break
        xscreensaver_ctl -deactivate
        poll_until 10 "the saver still runs after deactivation" not_alive "$pid"
    done
}

# On an account that has never saved XScreenSaver's settings (there is no
# ~/.xscreensaver yet), three lines make the running daemon show the ziks:
# it reads the new file by itself.
case_xscreensaver_fresh_account() {
    command -v xscreensaver >/dev/null || fail "xscreensaver is missing: run tools/setup.sh --tests"
    start_display
    test_user >/dev/null || exit 1
    private_copy
    xss_home=$work/home
    mkdir -p "$xss_home/config"
    [ "$(id -u)" = 0 ] && chown -R "$TEST_USER:$(id -g "$TEST_USER")" "$xss_home"
    as_test_user env -i HOME="$xss_home" DISPLAY="$DISPLAY" PATH="$work/bin:/usr/bin:/bin" \
        SCURRIMPS_CONFIG_DIR="$xss_home/config" \
        xscreensaver --no-splash --verbose --log "$xss_home/xscreensaver.log" \
        >"$work/xscreensaver.out" 2>"$work/xscreensaver.err" &
    started+=($!)
    poll_until 20 "XScreenSaver did not start" xscreensaver_running
    [ ! -e "$xss_home/.xscreensaver" ] || fail "XScreenSaver wrote ~/.xscreensaver by itself"
    as_test_user sh -c 'printf "%s\n" "mode: one" "selected: 0" "programs: scurrimps --root \\n" >"$1"' \
        sh "$xss_home/.xscreensaver" || fail "cannot write ~/.xscreensaver"
    xscreensaver_ctl -activate
    poll_until 20 "XScreenSaver started no saver" xscreensaver_started 1
    poll_until 10 "XScreenSaver's screen shows no ziks" only_ziks_on_screen
    saver_in_given_window "$(xscreensaver_hack_pids | tail -n1)"
}

not_alive() { ! alive "$1"; }

# given_window PID: the window that a framework gave the saver PID, as its
# environment names it.
given_window() {
    tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p'
}

# saver_in_given_window PID: the saver PID draws inside the window that its
# framework gave it: its own window is a child of that one, and the ziks
# show there. (xsecurelock's windows lie in the compositor's overlay, out of
# the root's tree, so they are found from the saver's environment.)
saver_in_given_window() {
    local given white other
    given=$(given_window "$1")
    [ -n "$given" ] || fail "the framework gave the saver no XSCREENSAVER_WINDOW"
    timeout 5 xwininfo -children -id "$given" | grep -q "\"$SAVER_CLASS\")" ||
        fail "the saver's window is not inside the framework's window $given"
    read -r white _ other < <(probe region "$given")
    [ "$white" -gt 0 ] && [ "$other" = 0 ] ||
        fail "the framework's window $given shows $white white and $other other pixels"
}

# The whole screen is black and white, with some white: the framework's
# window covers it, and the ziks are on it.
only_ziks_on_screen() {
    local white other
    read -r white _ other < <(probe pixels) || return 1
    [ "$white" -gt 0 ] && [ "$other" = 0 ]
}

# xsecurelock runs the saver with -root and the window in decimal, under its
# own lock.
case_xsecurelock() {
    command -v xsecurelock >/dev/null || fail "xsecurelock is missing: run tools/setup.sh --tests"
    start_display
    private_copy
    XSECURELOCK_SAVER=$hosted xsecurelock >"$work/xsecurelock.out" 2>"$work/xsecurelock.err" &
    locker=$!
    started+=("$locker")
    poll_until 20 "xsecurelock started no saver" xsecurelock_saver_started
    poll_until 10 "xsecurelock's screen shows no ziks" only_ziks_on_screen
    probe grab-held || fail "xsecurelock does not hold the keyboard and pointer"
    [ "$(hosted_pids | wc -l)" = 1 ] || fail "not one saver running: $(hosted_pids | xargs)"
    saver_in_given_window "$(hosted_pids)"
    kill "$locker"
    wait_exit "$locker" 10 >/dev/null
    poll_until 10 "the saver still runs after xsecurelock ended" not_hosted
}

not_hosted() { [ -z "$(hosted_pids)" ]; }

xsecurelock_saver_started() {
    if ! alive "$locker"; then
        wait "$locker"
        fail "xsecurelock ended with code $?"
    fi
    [ -n "$(hosted_pids)" ]
}

# --- cases: the command line ---------------------------------------------------

case_help_version() {
    local code
    code=0
    env -u DISPLAY timeout 10 "$scurrimps" --help >"$work/help.out" 2>"$work/help.err" || code=$?
    expect_code 0 "$code" "--help"
    [ ! -s "$work/help.err" ] || fail "--help wrote to stderr: $(cat "$work/help.err")"
    local word
    for word in /s /c --root --window-id --ziks XSCREENSAVER_WINDOW control.ini \
        SCURRIMPS_CONFIG_DIR XSS_SLEEP_LOCK_FD "Exit codes" "X11 and Wayland" WAYLAND_DISPLAY; do
        grep -qF -- "$word" "$work/help.out" || fail "--help does not mention $word"
    done
    code=0
    env -u DISPLAY timeout 10 "$scurrimps" --version >"$work/version.out" 2>"$work/version.err" ||
        code=$?
    expect_code 0 "$code" "--version"
    [ ! -s "$work/version.err" ] || fail "--version wrote to stderr: $(cat "$work/version.err")"
    grep -qE '^scurrimps [0-9]+\.[0-9]+' "$work/version.out" ||
        fail "--version says '$(cat "$work/version.out")'"
    code=0
    env -u DISPLAY timeout 10 "$scurrimps" --bogus-option >"$work/bogus.out" 2>"$work/bogus.err" ||
        code=$?
    expect_code 2 "$code" "--bogus-option"
    expect_one_line "$work/bogus.err"
    grep -qF -- "--bogus-option" "$work/bogus.err" || fail "the message does not name the option"
    code=0
    timeout 10 "$zikview" --help >"$work/zikview.out" 2>"$work/zikview.err" || code=$?
    expect_code 0 "$code" "zikview --help"
    grep -q '^usage: zikview' "$work/zikview.out" || fail "zikview --help printed no usage"
}

# --- cases: the idle machinery of the full-screen saver ------------------------

# The X server's own screen saver is on (blanking the screen); once the saver
# window is up it is off again.
case_idle_server_saver_reset() {
    start_display
    # a client that stays connected: the server forgets the state of its
    # screen saver when its last client leaves
    start_framework
    timeout 10 xset s activate || fail "xset s activate failed"
    poll_until 5 "the server's screen saver did not start" server_saver_is on
    sleep 1
    server_saver_is on || fail "the server's screen saver ended by itself"
    start_program saver /s
    poll_until 10 "the server's screen saver stays on under the saver" server_saver_is off
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
}

server_saver_is() { [ "$(probe server-saver)" = "$1" ]; }

# xautolock needs neither logind nor D-Bus: told to lock now, it starts the
# saver, which a key ends, and it goes on watching. Where apt offers no
# xautolock (Debian 13), tools/setup.sh leaves it out and so does this case,
# each saying so.
case_idle_xautolock() {
    if ! command -v xautolock >/dev/null; then
        apt-cache policy xautolock 2>/dev/null | grep -q 'Candidate: [^(]' ||
            { echo "SKIP: this system's apt offers no xautolock"; exit 77; }
        fail "xautolock is missing: run tools/setup.sh --tests"
    fi
    start_display
    xautolock -time 5 -locker "$scurrimps /s" >"$work/xautolock.out" 2>"$work/xautolock.err" &
    local watcher=$!
    started+=("$watcher")
    # xautolock takes the order at its next look, and on a busy machine it
    # may miss one sent while it was still starting: the order is repeated
    # until its locker shows.
    poll_until 20 "xautolock started no saver" xautolock_locked_now
    local window
    window=$(wait_window find-class "$SAVER_CLASS" "$watcher") || exit 1
    wait_ziks shown || fail "no ziks in the saver that xautolock started"
    xdo key a
    poll_until 5 "the saver did not end on a key" not_shown "$window"
    alive "$watcher" || fail "xautolock ended with the saver"
}

not_shown() { ! viewable "$1"; }

xautolock_locked_now() {
    local i id
    timeout 5 xautolock -locknow >/dev/null 2>&1 || return 1
    for ((i = 0; i < 20; i++)); do
        for id in $(probe find-class "$SAVER_CLASS"); do
            viewable "$id" && return 0
        done
        sleep 0.1
    done
    return 1
}

# start_with_sleep_lock VALUE ARGS...: starts the saver with fd 5 open on a
# pipe and XSS_SLEEP_LOCK_FD=VALUE, as xss-lock -l does. A watcher notes when
# the last writer of the pipe closes it (the time in ns in $work/closed) and
# whether the keyboard and pointer were held then ($work/held_at_close).
start_with_sleep_lock() {
    local value=$1
    shift
    mkfifo "$work/sleep_lock"
    (
        cat "$work/sleep_lock" >/dev/null
        date +%s%N >"$work/closed.tmp"
        if probe grab-held; then echo yes; else echo no; fi >"$work/held_at_close"
        mv "$work/closed.tmp" "$work/closed"
    ) &
    started+=($!)
    XSS_SLEEP_LOCK_FD=$value "$scurrimps" "$@" 5>"$work/sleep_lock" \
        >"$work/saver.out" 2>"$work/saver.err" &
    saver=$!
    started+=("$saver")
}

case_idle_sleep_lock_protected() {
    start_display
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n' >"$SCURRIMPS_CONFIG_DIR/control.ini"
    start_with_sleep_lock 5 /s
    poll_until 10 "the saver does not hold the screen" probe grab-held
    local held_at
    held_at=$(date +%s%N)
    poll_until 5 "the sleep lock is still open" test -f "$work/closed"
    local late=$(( ($(cat "$work/closed") - held_at) / 1000000 ))
    [ "$late" -le 1000 ] || fail "the sleep lock closed ${late} ms after the screen was held"
    [ "$(cat "$work/held_at_close")" = yes ] ||
        fail "the sleep lock closed before the keyboard and pointer were held"
    alive "$saver" || fail "the saver ended"
}

case_idle_sleep_lock_unprotected() {
    start_display
    start_with_sleep_lock 5 /s
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    local shown_at
    shown_at=$(date +%s%N)
    poll_until 5 "the sleep lock is still open" test -f "$work/closed"
    local late=$(( ($(cat "$work/closed") - shown_at) / 1000000 ))
    [ "$late" -le 1000 ] || fail "the sleep lock closed ${late} ms after the window showed"
    alive "$saver" || fail "the saver ended"
}

# A value that is no number, or names no open fd, is left alone.
case_idle_sleep_lock_ignored() {
    start_display
    start_with_sleep_lock 5x /s
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    wait_ziks shown || fail "no ziks with a malformed XSS_SLEEP_LOCK_FD"
    sleep 1
    [ ! -f "$work/closed" ] || fail "XSS_SLEEP_LOCK_FD=5x closed fd 5"
    xdo key a
    wait_exit "$saver" 5
    expect_code 0 $? "after a key"
    poll_until 5 "fd 5 did not close with the saver" test -f "$work/closed"
    local code=0
    XSS_SLEEP_LOCK_FD=99 timeout 10 "$scurrimps" /s >"$work/closed99.out" 2>"$work/closed99.err" &
    saver=$!
    started+=("$saver")
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    xdo key a
    wait_exit "$saver" 5 || code=$?
    expect_code 0 "$code" "with XSS_SLEEP_LOCK_FD=99"
    [ ! -s "$work/closed99.err" ] || fail "it wrote errors: $(cat "$work/closed99.err")"
}

run_case
