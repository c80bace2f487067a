#!/usr/bin/env bash
# End-to-end tests of several monitors and of dense screens: the real program
# on an X server of its own (Xvfb), its screen split into RandR monitors by
# xmonitors, or made dense with -dpi 192 or Xft.dpi, driven with xdotool.
#
# usage: monitors_e2e.sh CASE SCURRIMPS XPROBE XMONITORS [WM_READY]
#
# Given WM_READY, the case runs under a window manager (openbox); without one
# installed that run is skipped (exit 77). Set SCURRIMPS_E2E_SHOTS to a
# directory to keep screenshots.
#
# Each run starts its own Xvfb on a free display and its own configuration
# directory, and removes both, with every process it started, however it ends.
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
xmonitors=${4:?path of xmonitors}
wm_ready=${5:-}
window_manager=${wm_ready:+wm}
case_label="$case_name${window_manager:+ under $window_manager}"

SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
XVFB_OPTIONS=()
RANGE_TITLE="Number of Ziks"
ABC_ENCODED=kiC   # "abc" as control.ini stores it

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-e2em
unset SCURRIMPS_SCALE   # each case chooses its own scale
ini=$SCURRIMPS_CONFIG_DIR/control.ini
saver=""   # pids set by start_program
config=""
monitors=()   # "left top width height" of each monitor, the primary first

fail_details() {
    shot failure
    print_logs
    [ -n "${DISPLAY:-}" ] && { echo "--- windows" >&2; timeout 5 xwininfo -root -tree >&2; }
}

display_ready() { start_window_manager; }

# split_screen WxH+X+Y[*]...: the screen split into these monitors, "*"
# marking the primary, for as long as the run lasts.
split_screen() {
    "$xmonitors" "$@" >"$work/xmonitors.out" 2>"$work/xmonitors.err" &
    started+=($!)
    splitter=$!
    local i
    for ((i = 0; i < 300; i++)); do
        grep -qx ready "$work/xmonitors.out" 2>/dev/null && break
        alive "$splitter" || fail "xmonitors could not set the monitors"
        sleep 0.1
    done
    grep -qx ready "$work/xmonitors.out" || fail "xmonitors set no monitors within 30s"
    local geometry width height x y
    monitors=()
    for geometry in "$@"; do
        IFS='x+' read -r width height x y <<<"${geometry%\*}"
        if [[ $geometry == *\* ]]; then
            monitors=("$x $y $width $height" ${monitors[@]+"${monitors[@]}"})
        else
            monitors+=("$x $y $width $height")
        fi
    done
}

# The screen as one monitor again: the splitter deletes its monitors and
# ends.
join_screen() {
    kill "$splitter"
    wait "$splitter" 2>/dev/null
    monitors=("0 0 $SCREEN_WIDTH $SCREEN_HEIGHT")
}

# monitor_holding WINDOW: the index of the monitor that holds the whole
# window; fails when it crosses a seam or leaves the screen.
monitor_holding() {
    local window=$1 x y width height i left top mwidth mheight
    read -r x y width height _ < <(probe geometry "$window") || fail "window $window is gone"
    for i in "${!monitors[@]}"; do
        read -r left top mwidth mheight <<<"${monitors[$i]}"
        if ((x >= left && y >= top && x + width <= left + mwidth && y + height <= top + mheight)); then
            echo "$i"
            return 0
        fi
    done
    fail "window $window at $x,$y size ${width}x$height lies on no one monitor of: ${monitors[*]}"
}

# expect_near_centre WINDOW WHAT: the window lies on the primary monitor, its
# middle within a sixteenth of the monitor's width and height of the
# monitor's (the notice sits at a fixed place on the centred prompt).
expect_near_centre() {
    local window=$1 what=$2 x y width height left top mwidth mheight
    [ "$(monitor_holding "$window")" = 0 ] || fail "$what is not on the primary monitor ${monitors[0]}"
    read -r x y width height _ < <(probe geometry "$window") || fail "$what is gone"
    read -r left top mwidth mheight <<<"${monitors[0]}"
    local dx=$((2 * x + width - 2 * left - mwidth)) dy=$((2 * y + height - 2 * top - mheight))
    if ((dx * 8 < -mwidth || dx * 8 > mwidth || dy * 8 < -mheight || dy * 8 > mheight)); then
        fail "$what at $x,$y size ${width}x$height is far from the middle of the primary monitor ${monitors[0]}"
    fi
}

# centred_on_primary WINDOW [SLACK]: the window's middle is the primary
# monitor's, to SLACK pixels (the scale: halving logical pixels).
centred_on_primary() {
    local window=$1 slack=${2:-0} x y width height left top mwidth mheight
    read -r x y width height _ < <(probe geometry "$window") || return 1
    read -r left top mwidth mheight <<<"${monitors[0]}"
    local dx=$((x - (left + mwidth / 2 - width / 2))) dy=$((y - (top + mheight / 2 - height / 2)))
    ((dx >= -slack && dx <= slack && dy >= -slack && dy <= slack))
}

expect_centred_on_primary() {
    local window=$1 what=$2 slack=${3:-0} x y width height
    centred_on_primary "$window" "$slack" && return 0
    read -r x y width height _ < <(probe geometry "$window") || fail "$what is gone"
    fail "$what at $x,$y size ${width}x$height is not centred on the primary monitor ${monitors[0]}"
}

# eventually_centred_on_primary WINDOW WHAT: as expect_centred_on_primary,
# given two seconds for the program to hear of new monitors.
eventually_centred_on_primary() {
    local i
    for ((i = 0; i < 20; i++)); do
        centred_on_primary "$1" && return 0
        sleep 0.1
    done
    expect_centred_on_primary "$@"
}

key_in() {
    alive "$1" || fail "the program ended before the keys ${*:2}"
    xdo key --delay 50 "${@:2}"
    sleep 0.2
}

type_in() {
    alive "$1" || fail "the program ended before typing"
    xdo type --delay 30 "$2"
    sleep 0.2
}

write_protected_config() {
    printf '[ScreenSaver]\r\nPassword=%s\r\n\r\n[ScreenSaver.Ziks]\r\nPWProtected=1\r\nNumber of ziks=%s\r\n' \
        "$ABC_ENCODED" "${1:-8}" >"$ini"
}

expect_covers_screen() {
    local geometry
    geometry=$(probe geometry "$saver_window")
    [ "$geometry" = "0 0 $SCREEN_WIDTH $SCREEN_HEIGHT 1 1" ] ||
        fail "saver window geometry '$geometry', expected the whole ${SCREEN_WIDTH}x$SCREEN_HEIGHT screen"
}

# open_prompt: a key press on the protected saver brings the unlock prompt.
open_prompt() {
    key_in "$saver" a
    wait_windows "$DISPLAY_NAME" 1 "$saver" "unlock prompt after a key"
    prompt=$(windows_named "$DISPLAY_NAME")
}

# A wrong password brings the notice; Enter closes both.
wrong_password_notice() {
    type_in "$saver" wrong
    key_in "$saver" Return
    wait_windows "$DISPLAY_NAME" 2 "$saver" "wrong-password notice"
    local id
    for id in $(windows_named "$DISPLAY_NAME"); do
        [ "$id" != "$prompt" ] && notice=$id
    done
}

unlock() {
    type_in "$saver" abc
    key_in "$saver" Return
    wait_exit "$saver" 5
    expect_code 0 $? "saver after the right password"
}

# zik_span: the larger side of the one zik's white pixels, once the zik is
# wholly on the screen (its box touches no edge); fails after 15 s.
zik_span() {
    local i left top right bottom
    for ((i = 0; i < 150; i++)); do
        if read -r left top right bottom < <(probe white-box) &&
            ((left > 0 && top > 0 && right < SCREEN_WIDTH && bottom < SCREEN_HEIGHT)); then
            local width=$((right - left)) height=$((bottom - top))
            echo $((width > height ? width : height))
            return 0
        fi
        sleep 0.1
    done
    fail "the zik was not wholly on the screen within 15s"
}

# --- the unlock prompt and its notice on the primary monitor ----------------------

# prompt_case MONITOR...: the saver covers all of the split screen; the
# prompt and the notice lie centred on the primary monitor; the password
# still opens the lock.
prompt_case() {
    start_display
    split_screen "$@"
    write_protected_config
    start_saver
    expect_covers_screen
    open_prompt
    expect_centred_on_primary "$prompt" "the unlock prompt"
    wrong_password_notice
    shot notice
    expect_near_centre "$notice" "the wrong-password notice"
    sleep 1.2   # the notice takes its Enter once the wait after a wrong password is over
    key_in "$saver" Return
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt and notice gone after Enter"
    expect_covers_screen
    open_prompt
    unlock
}

case_halves_prompt() { prompt_case 960x1080+0+0 960x1080+960+0\*; }

case_mixed_prompt() {
    SCREEN_WIDTH=3200
    prompt_case 1280x1024+0+0\* 1920x1080+1280+0
}

# The monitors change while the saver runs: the prompt follows them, and
# the saver keeps covering the screen.
case_follows_monitor_change() {
    start_display
    write_protected_config
    start_saver
    local layout
    for layout in "960x1080+0+0 960x1080+960+0*" "1280x1080+0+0* 640x1080+1280+0"; do
        # shellcheck disable=SC2086 # one word a monitor
        split_screen $layout
        sleep 1
        open_prompt
        expect_centred_on_primary "$prompt" "the unlock prompt on the monitors $layout"
        expect_covers_screen
        key_in "$saver" Escape
        wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone after Esc"
        join_screen
        sleep 1
        open_prompt
        expect_centred_on_primary "$prompt" "the unlock prompt on the whole screen again"
        key_in "$saver" Escape
        wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone after Esc"
    done
    open_prompt
    unlock
}

# --- the screen changing size while the saver runs ------------------------------

# resize_screen WIDTH HEIGHT: the X screen becomes that size, as a display
# settings program makes it, and the saver covers it again. Given the size in
# millimetres, the server never refuses the size (xrandr still complains
# that the output no longer fits and switches it off: the screen is then one
# monitor).
resize_screen() {
    local width=$1 height=$2 i
    timeout 10 xrandr --fb "${width}x$height" --fbmm "$((width * 254 / 960))x$((height * 254 / 960))" \
        >>"$work/xrandr.log" 2>&1
    [ "$(probe screen)" = "$width $height" ] || fail "the screen did not become ${width}x$height"
    SCREEN_WIDTH=$width SCREEN_HEIGHT=$height
    monitors=("0 0 $width $height")
    for ((i = 0; i < 50; i++)); do
        alive "$saver" || fail "the saver ended when the screen became ${width}x$height"
        [ "$(probe geometry "$saver_window")" = "0 0 $width $height 1 1" ] && return 0
        sleep 0.1
    done
    expect_covers_screen
}

# An open prompt, and its wrong-password notice, stay centred on the screen
# as it shrinks and grows: wholly on it, where a user can see them.
case_prompt_follows_resize() {
    start_display
    write_protected_config
    start_saver
    open_prompt
    local size
    for size in "800 600" "640 480"; do
        # shellcheck disable=SC2086 # width and height
        resize_screen $size
        expect_centred_on_primary "$prompt" "the unlock prompt after the screen became ${size/ /x}"
    done
    wrong_password_notice
    for size in "1024 768" "800 600"; do
        # shellcheck disable=SC2086 # width and height
        resize_screen $size
        expect_centred_on_primary "$prompt" "the unlock prompt with its notice at ${size/ /x}"
        expect_near_centre "$notice" "the wrong-password notice at ${size/ /x}"
    done
    shot notice-after-resize
    sleep 1.2   # the notice takes its Enter once the wait after a wrong password is over
    key_in "$saver" Return
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt and notice gone after Enter"
    open_prompt
    unlock
}

# A prompt opened after the screen changed size and before its monitors are
# set (a display settings program does the two one after the other) is placed
# for the monitors that come.
case_prompt_opened_during_change() {
    start_display
    write_protected_config
    start_saver
    resize_screen 1600 900
    open_prompt
    split_screen 800x900+0+0 800x900+800+0\*
    eventually_centred_on_primary "$prompt" "the unlock prompt opened before the monitors came"
    unlock
}

# An open prompt goes where the primary monitor goes: to the other one of the
# same size, to the whole screen, and back.
case_prompt_follows_primary() {
    start_display
    write_protected_config
    split_screen 960x1080+0+0\* 960x1080+960+0
    start_saver
    open_prompt
    expect_centred_on_primary "$prompt" "the unlock prompt on the left monitor"
    local layout
    for layout in "960x1080+0+0 960x1080+960+0*" "" "960x1080+0+0* 960x1080+960+0"; do
        join_screen
        # shellcheck disable=SC2086 # one word a monitor
        [ -n "$layout" ] && split_screen $layout
        eventually_centred_on_primary "$prompt" "the unlock prompt on the monitors '${layout:-the whole screen}'"
        expect_covers_screen
    done
    unlock
}

# The server pulls the pointer inside a screen that shrinks under it: that
# is not the user's movement, however often it happens. The user's own
# movements still end the saver.
shrink_under_pointer() {
    xdo mousemove 1500 900
    sleep 0.2
    start_saver
    resize_screen 800 600
    resize_screen 640 480
    sleep 0.5
    alive "$saver" || fail "the pointer pulled inside the shrinking screen ended the saver"
    [ -z "$(windows_named "$DISPLAY_NAME")" ] ||
        fail "the pointer pulled inside the shrinking screen opened the prompt"
}

case_shrink_pulls_pointer() {
    start_display
    shrink_under_pointer
    xdo mousemove_relative -- -2 0   # the first movement only records where the pointer is
    sleep 0.3
    alive "$saver" || fail "the first movement after the shrinking ended the saver"
    xdo mousemove_relative -- -10 -10
    wait_exit "$saver" 5
    expect_code 0 $? "after the user's movement"
}

case_shrink_pulls_pointer_protected() {
    start_display
    write_protected_config
    shrink_under_pointer
    open_prompt
    expect_centred_on_primary "$prompt" "the unlock prompt on the shrunk screen"
    unlock
}

# --- the settings dialog and its range box ------------------------------------------

# config_case MONITOR...: the dialog lies on one monitor (the primary where
# no window manager places it), its range box wholly on the same one.
config_case() {
    start_display
    split_screen "$@"
    start_program config /c
    wait_windows "$DISPLAY_NAME" 1 "$config" "configuration dialog"
    local dialog on box
    dialog=$(windows_named "$DISPLAY_NAME")
    on=$(monitor_holding "$dialog") || exit 1
    [ -n "$window_manager" ] || [ "$on" = 0 ] ||
        fail "the configuration dialog is on monitor ${monitors[$on]}, not on the primary"
    # a click on the credit line gives it the keyboard
    local x y width height
    read -r x y width height _ < <(probe geometry "$dialog")
    xdo mousemove --sync $((x + width / 2)) $((y + height * 15 / 117))
    xdo click 1
    sleep 0.2
    key_in "$config" Home shift+End
    type_in "$config" 31
    key_in "$config" Return
    wait_windows "$RANGE_TITLE" 1 "$config" "range message after 31 + Enter"
    shot range-message
    box=$(windows_named "$RANGE_TITLE")
    [ "$(monitor_holding "$box")" = "$on" ] ||
        fail "the range message is not on its dialog's monitor ${monitors[$on]}"
    key_in "$config" Return
    wait_windows "$RANGE_TITLE" 0 "$config" "range message gone after Enter"
    key_in "$config" Escape
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Esc"
}

# e2e: also under a window manager
case_halves_config() { config_case 960x1080+0+0 960x1080+960+0\*; }

# e2e: also under a window manager
case_mixed_config() {
    SCREEN_WIDTH=3200
    config_case 1280x1024+0+0 1920x1080+1280+0\*
}

# --- dense screens ---------------------------------------------------------------------

# dense_case: on a 192-dpi screen the zik spans about 96 pixels and the
# prompt is twice the size it has with the scale forced to 1; the password
# still opens the lock.
dense_case() {
    monitors=("0 0 $SCREEN_WIDTH $SCREEN_HEIGHT")
    write_protected_config 1

    export SCURRIMPS_SCALE=1
    start_saver
    unset SCURRIMPS_SCALE
    local span1 span2 width1 height1 width2 height2
    span1=$(zik_span) || exit 1
    ((span1 <= SPRITE_SIZE)) || fail "at scale 1 the zik spans $span1 pixels"
    open_prompt
    read -r _ _ width1 height1 _ < <(probe geometry "$prompt")
    unlock

    start_saver
    expect_covers_screen
    span2=$(zik_span) || exit 1
    ((span2 > SPRITE_SIZE && span2 <= 2 * SPRITE_SIZE)) ||
        fail "at 192 dpi the zik spans $span2 pixels, expected up to $((2 * SPRITE_SIZE)) and more than $SPRITE_SIZE"
    # the zik magnified pixel for pixel: every 2 x 2 square of one colour
    local mixed
    mixed=$(probe blocks 2) || fail "cannot read the screen"
    [ "$mixed" = 0 ] || fail "$mixed squares of 2 x 2 pixels hold two colours: the zik is not magnified pixel for pixel"
    shot ziks
    open_prompt
    shot prompt
    expect_centred_on_primary "$prompt" "the unlock prompt" 2
    read -r _ _ width2 height2 _ < <(probe geometry "$prompt")
    # twice the size, to the rounding of the font's measures
    if ((width2 * 20 < width1 * 2 * 19 || width2 * 20 > width1 * 2 * 21 ||
         height2 * 20 < height1 * 2 * 19 || height2 * 20 > height1 * 2 * 21)); then
        fail "the prompt is ${width2}x$height2 at 192 dpi, ${width1}x$height1 at scale 1: not twice the size"
    fi
    unlock
}

case_dense_dpi() {
    XVFB_OPTIONS=(-dpi 192)
    start_display
    dense_case
}

# -noreset: the resource is a property of the root, which the server would
# forget when xrdb, its only client, disconnects.
case_dense_xft_dpi() {
    XVFB_OPTIONS=(-noreset)
    start_display
    echo "Xft.dpi: 192" | timeout 10 xrdb -merge || fail "xrdb could not set Xft.dpi"
    dense_case
}

# SCURRIMPS_SCALE=2 on a 96-dpi screen: a movement ends the saver only when
# it is more than 3 of the larger pixels (|dx| + |dy|).
case_scaled_moves() {
    export SCURRIMPS_SCALE=2
    start_display
    start_saver
    expect_covers_screen
    xdo mousemove_relative 2 0   # the first movement only records where the pointer is
    sleep 0.5
    # 6 screen pixels, 3 of the saver's: it goes on
    xdo mousemove_relative 2 4
    sleep 1
    alive "$saver" || fail "a movement of 3 scaled pixels ended the saver"
    # one more of the saver's pixels: it ends
    xdo mousemove_relative 2 0
    wait_exit "$saver" 5
    expect_code 0 $? "after a movement of 4 scaled pixels"
}

run_case
