#!/usr/bin/env bash
# End-to-end tests of the configuration dialog, the change-password dialog and
# the unlock prompt: the real program on an X server of its own (Xvfb), driven
# with xdotool by keyboard and mouse as a person would, the results read from
# control.ini and the exit codes.
#
# usage: dialogs_e2e.sh CASE SCURRIMPS XPROBE XBELLS [WM_READY]
#
# Given WM_READY, the case runs under a window manager (openbox); without one
# installed that run is skipped (exit 77). Set SCURRIMPS_E2E_SHOTS to a
# directory to keep screenshots of the dialogs.
#
# Each run starts its own Xvfb on a free display and its own configuration
# directory, and removes both, with every process it started, however it ends.
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
xbells=${4:?path of xbells}
wm_ready=${5:-}
window_manager=${wm_ready:+wm}
case_label="$case_name${window_manager:+ under $window_manager}"

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
CHANGE_TITLE="Change Password"
HELP_TITLE="Scurrimps Help"
RANGE_TITLE="Number of Ziks"

# Template sizes and control rectangles, in dialog units.
CONFIG_SIZE="189 117"
CONFIG_CREDIT="0 10 189 10"
CONFIG_OK="116 36 67 16"
CONFIG_CANCEL="116 55 67 16"
CONFIG_PROTECTED="9 96 78 10"
CHANGE_SIZE="174 79"
CHANGE_NEW_FIELD="84 21 80 14"
CHANGE_HELP="64 59 40 14"
CHANGE_CANCEL="124 59 40 14"

# "abc" and "moth" as control.ini stores them (upper-cased, then encoded).
ABC_ENCODED=kiC
MOTH_ENCODED=geI0

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-e2ed
ini=$SCURRIMPS_CONFIG_DIR/control.ini
config=""   # pids set by start_program
saver=""

# A failure keeps a screenshot and shows control.ini and the window tree.
fail_details() {
    shot "failure"
    print_logs
    [ -f "$ini" ] && { echo "--- control.ini" >&2; cat -A "$ini" >&2; }
    [ -n "${DISPLAY:-}" ] && { echo "--- windows" >&2; timeout 5 xwininfo -root -tree >&2; }
}

display_ready() { start_window_manager; }

# expect_alive PID WHAT: fails, with the exit code, when WHAT ended PID.
expect_alive() {
    alive "$1" && return 0
    wait "$1"
    fail "$2 ended the program with code $?"
}

# expect_shown WINDOW WHAT: the screen shows the dialog where it is, not the
# saver's black and white: its white face over most of its rectangle, little
# black (text and lines) and the colours of its caption, frame and buttons.
expect_shown() {
    local window=$1 what=$2 white black other i
    for ((i = 0; i < 20; i++)); do
        read -r white black other < <(probe region "$window") ||
            fail "$what: cannot read its part of the screen"
        [ $((black * 4)) -lt $((white + black + other)) ] &&
            [ $((other * 10)) -gt $((white + black + other)) ] && return 0
        sleep 0.1
    done
    fail "$what is not seen on the screen: its rectangle shows $white white, $black black, $other other pixels"
}

# The one viewable window named TEXT that is not among the ids given.
new_window() {
    local text=$1 id
    shift
    for id in $(windows_named "$text"); do
        [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    fail "no new window named '$text'"
}

# click_at WINDOW TEMPLATE_SIZE RECT: clicks the middle of a control, its
# rectangle and the template's size in dialog units, at the pixels the
# window's actual size gives them.
click_at() {
    local window=$1 wx wy ww wh
    local -a size rect
    read -r -a size <<<"$2"
    read -r -a rect <<<"$3"
    read -r wx wy ww wh _ < <(probe geometry "$window") || fail "window $window is gone"
    local x=$((wx + (2 * rect[0] + rect[2]) * ww / (2 * size[0])))
    local y=$((wy + (2 * rect[1] + rect[3]) * wh / (2 * size[1])))
    xdo mousemove --sync "$x" "$y"
    xdo click 1
    sleep 0.2
}

# open_configuration: starts "/c", waits for its dialog and clicks into it
# (on the credit line, which does nothing) to give it the keyboard.
open_configuration() {
    start_program config /c
    wait_windows "$DISPLAY_NAME" 1 "$config" "configuration dialog"
    config_dialog=$(windows_named "$DISPLAY_NAME")
    click_at "$config_dialog" "$CONFIG_SIZE" "$CONFIG_CREDIT"
}

# key_in PID KEYS...: presses keys for a program that must still be running.
key_in() {
    local pid=$1
    shift
    alive "$pid" || fail "the program ended before the keys $*"
    xdo key --delay 50 "$@"
    sleep 0.2
}

type_in() {
    local pid=$1
    alive "$pid" || fail "the program ended before typing"
    xdo type --delay 30 "$2"
    sleep 0.2
}

# The field of the configuration dialog, emptied and given TEXT.
replace_count() {
    key_in "$config" Home shift+End
    [ -n "$1" ] && type_in "$config" "$1"
    [ -n "$1" ] || key_in "$config" BackSpace
}

# ini_lines SECTION: the lines of one section of control.ini, without CR.
ini_lines() {
    [ -f "$ini" ] || return 0
    tr -d '\r' <"$ini" | awk -v section="[$1]" '
        /^\[/ { inside = ($0 == section); next }
        inside && NF { print }'
}

expect_line() {
    local section=$1 line=$2
    ini_lines "$section" | grep -qxF -- "$line" ||
        fail "control.ini has no line '$line' in [$section]"
}

expect_no_key() {
    local section=$1 key=$2
    ! ini_lines "$section" | grep -q "^$key=" ||
        fail "control.ini has '$(ini_lines "$section" | grep "^$key=")' in [$section], expected none"
}

write_protected_config() {
    printf '[ScreenSaver]\r\nPassword=%s\r\n\r\n[ScreenSaver.Ziks]\r\nPWProtected=1\r\n' \
        "$1" >"$ini"
}

# open_prompt: a key press on the running protected saver brings the prompt.
open_prompt() {
    key_in "$saver" a
    wait_windows "$DISPLAY_NAME" 1 "$saver" "unlock prompt after a key"
    prompt=$(windows_named "$DISPLAY_NAME")
    expect_shown "$prompt" "the unlock prompt"
}

# wrong_password TEXT: TEXT + Enter in the open prompt brings the notice;
# Enter closes it once the retry delay (1 s after the first wrong password
# of a run) has passed, and the saver runs on without either window.
wrong_password() {
    type_in "$saver" "$1"
    key_in "$saver" Return
    wait_windows "$DISPLAY_NAME" 2 "$saver" "wrong-password notice after '$1' + Enter"
    local notice
    notice=$(new_window "$DISPLAY_NAME" "$prompt") || exit 1
    expect_shown "$notice" "the wrong-password notice"
    shot notice
    sleep 1.2
    key_in "$saver" Return
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt and notice gone after Enter in the notice"
    sleep 0.5
    expect_alive "$saver" "a wrong password"
}

# unlock_with TEXT: TEXT + Enter in the open prompt ends the saver with 0.
unlock_with() {
    type_in "$saver" "$1"
    key_in "$saver" Return
    wait_exit "$saver" 5
    expect_code 0 $? "saver after the right password '$1'"
}

# --- the configuration dialog -------------------------------------------------

case_config_defaults_saved_by_enter() {
    start_display
    open_configuration
    shot configuration
    key_in "$config" Return
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after OK"
    expect_line ScreenSaver.Ziks "Number of ziks=8"
    expect_line ScreenSaver.Ziks "PWProtected=0"
}

# range_case TYPED SHOWN: TYPED + Enter brings the range message; after it the
# field holds SHOWN, which the next Enter saves.
range_case() {
    local typed=$1 shown=$2
    start_display
    open_configuration
    replace_count "$typed"
    key_in "$config" Return
    wait_windows "$RANGE_TITLE" 1 "$config" "range message after '$typed' + Enter"
    shot range-message
    [ -f "$ini" ] && fail "a refused count wrote control.ini"
    key_in "$config" Return
    wait_windows "$RANGE_TITLE" 0 "$config" "range message gone after Enter"
    expect_alive "$config" "the range message"
    key_in "$config" Return
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after OK"
    expect_line ScreenSaver.Ziks "Number of ziks=$shown"
}

case_config_range_above() { range_case 31 30; }
case_config_range_zero() { range_case 0 1; }
case_config_range_empty() { range_case "" 1; }

# e2e: also under a window manager
case_config_session() {
    start_display
    open_configuration
    replace_count 31
    key_in "$config" Return
    wait_windows "$RANGE_TITLE" 1 "$config" "range message after 31 + Enter"
    key_in "$config" Return
    wait_windows "$RANGE_TITLE" 0 "$config" "range message gone after Enter"
    replace_count 12
    key_in "$config" alt+p
    shot checked
    [ -f "$ini" ] && fail "control.ini written before OK"
    click_at "$config_dialog" "$CONFIG_SIZE" "$CONFIG_OK"
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after a click on OK"
    expect_line ScreenSaver.Ziks "Number of ziks=12"
    expect_line ScreenSaver.Ziks "PWProtected=1"
}

case_config_cancel_writes_nothing() {
    start_display
    printf '[Desktop]\r\nWallpaper=(None)\r\n\r\n[ScreenSaver.Ziks]\r\nNumber of ziks=5\r\n' >"$ini"
    cp "$ini" "$work/before.ini"
    open_configuration
    replace_count 12
    click_at "$config_dialog" "$CONFIG_SIZE" "$CONFIG_PROTECTED"
    click_at "$config_dialog" "$CONFIG_SIZE" "$CONFIG_CANCEL"
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after a click on Cancel"
    cmp -s "$ini" "$work/before.ini" || fail "Cancel changed control.ini"
    [ "$(ls -A "$SCURRIMPS_CONFIG_DIR")" = control.ini ] ||
        fail "Cancel left files: $(ls -A "$SCURRIMPS_CONFIG_DIR" | tr '\n' ' ')"
}

# A directory that cannot be made (its parent is a regular file) is refused
# for every user, root included.
case_config_write_failure_reported() {
    start_display
    : >"$work/not-a-directory"
    export SCURRIMPS_CONFIG_DIR=$work/not-a-directory/config
    open_configuration
    key_in "$config" Return
    wait_windows "$DISPLAY_NAME" 2 "$config" "a message after OK that could not save"
    shot write-failure
    key_in "$config" Return
    wait_windows "$DISPLAY_NAME" 1 "$config" "the message gone after Enter"
    sleep 0.3
    expect_alive "$config" "OK that could not save"
    key_in "$config" Escape
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Esc"
    [ -f "$work/not-a-directory" ] || fail "the blocking file was replaced"
}

# --- the change-password dialog -----------------------------------------------

# e2e: also under a window manager
case_set_password() {
    start_display
    open_configuration
    key_in "$config" alt+p alt+s
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog after Alt+P, Alt+S"
    shot change-password-set-mode
    # the new fields differ: the mismatch message, and both new fields empty again
    type_in "$config" abc
    key_in "$config" Tab
    type_in "$config" abd
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 2 "$config" "mismatch message after 'abc'/'abd' + Enter"
    shot mismatch-message
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 1 "$config" "mismatch message gone after Enter"
    expect_no_key ScreenSaver Password
    type_in "$config" abc
    key_in "$config" Tab
    type_in "$config" abc
    shot change-password-typed
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 0 "$config" "change-password dialog gone after Enter"
    # written at once, while the configuration dialog is still open
    expect_line ScreenSaver "Password=$ABC_ENCODED"
    expect_no_key ScreenSaver.Ziks PWProtected
    # the focus is back on OK: Space presses it
    key_in "$config" space
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Space on OK"
    expect_line ScreenSaver.Ziks "PWProtected=1"
    expect_line ScreenSaver "Password=$ABC_ENCODED"
}

# Letters of another script typed into both new fields are refused, each
# with the bell, and never become part of the password: "жзий1" twice sets
# the password "1" (stored as "0") after eight bells.
case_set_password_refuses_other_scripts() {
    start_display
    map_keysyms Cyrillic_zhe Cyrillic_ze Cyrillic_i Cyrillic_shorti
    start_bells
    open_configuration
    key_in "$config" alt+p alt+s
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog after Alt+P, Alt+S"
    type_in "$config" "жзий1"
    key_in "$config" Tab
    type_in "$config" "жзий1"
    expect_bells 8 "Cyrillic letters in both new fields"
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 0 "$config" "change-password dialog gone after Enter"
    expect_line ScreenSaver "Password=0"
    key_in "$config" Escape
    wait_exit "$config" 5
}

# e2e: also under a window manager
case_change_password() {
    start_display
    write_protected_config "$ABC_ENCODED"
    printf '\r\n[Desktop]\r\nWallpaper=(None)\r\n' >>"$ini"
    open_configuration
    key_in "$config" alt+s
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog after Alt+S"
    shot change-password-change-mode
    # the focus is in the old field
    type_in "$config" wrong
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 2 "$config" "wrong-old-password message after 'wrong' + Enter"
    shot wrong-old-message
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 1 "$config" "wrong-old-password message gone after Enter"
    expect_line ScreenSaver "Password=$ABC_ENCODED"
    type_in "$config" ABC
    key_in "$config" Tab
    type_in "$config" moth
    key_in "$config" Tab
    type_in "$config" MOTH
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 0 "$config" "change-password dialog gone after Enter"
    expect_line ScreenSaver "Password=$MOTH_ENCODED"
    # Cancel in the configuration dialog keeps the new password
    click_at "$config_dialog" "$CONFIG_SIZE" "$CONFIG_CANCEL"
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Cancel"
    expect_line ScreenSaver "Password=$MOTH_ENCODED"
    expect_line ScreenSaver.Ziks "PWProtected=1"
    expect_no_key ScreenSaver.Ziks "Number of ziks"
    grep -qxF $'Wallpaper=(None)\r' "$ini" || fail "another section's line was lost"

    start_saver
    open_prompt
    wrong_password abc
    open_prompt
    unlock_with Moth
}

case_clear_password() {
    start_display
    write_protected_config "$ABC_ENCODED"
    open_configuration
    key_in "$config" alt+s
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog after Alt+S"
    type_in "$config" abc
    key_in "$config" Return
    wait_windows "$CHANGE_TITLE" 0 "$config" "change-password dialog gone after Enter"
    expect_line ScreenSaver "Password="
    key_in "$config" Return
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after OK"
    expect_line ScreenSaver.Ziks "PWProtected=1"

    start_saver
    open_prompt
    key_in "$saver" Return
    wait_exit "$saver" 5
    expect_code 0 $? "saver after an empty Enter with no password set"
}

# Cancel, by a click, while the new field is filled: nothing is written.
case_change_password_cancel() {
    start_display
    write_protected_config "$ABC_ENCODED"
    cp "$ini" "$work/before.ini"
    open_configuration
    key_in "$config" alt+s
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog after Alt+S"
    local dialog
    dialog=$(windows_named "$CHANGE_TITLE")
    type_in "$config" abc
    click_at "$dialog" "$CHANGE_SIZE" "$CHANGE_NEW_FIELD"
    type_in "$config" moth
    click_at "$dialog" "$CHANGE_SIZE" "$CHANGE_CANCEL"
    wait_windows "$CHANGE_TITLE" 0 "$config" "change-password dialog gone after a click on Cancel"
    cmp -s "$ini" "$work/before.ini" || fail "Cancel in the change-password dialog wrote control.ini"
    key_in "$config" Escape
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Esc"
    cmp -s "$ini" "$work/before.ini" || fail "Esc in the configuration dialog wrote control.ini"
}

# No help engine on this host: F1 and Help in the change-password dialog show
# the help failure message (caption "Scurrimps"); F1 in the configuration
# dialog shows nothing.
# expect_topic WINDOW WHAT: the help window shows its topic, black text on
# white; sets topic_counts to its "white black other" pixel counts.
expect_topic() {
    local window=$1 what=$2 white black other i
    for ((i = 0; i < 50; i++)); do
        read -r white black other < <(probe region "$window") || fail "$what: the help window is gone"
        if [ "$black" -gt 1000 ] && [ "$white" -gt $((black + other)) ]; then
            topic_counts="$white $black $other"
            return 0
        fi
        sleep 0.2
    done
    fail "$what: the help window shows no text: $white white, $black black, $other other pixels"
}

# expect_new_text WINDOW BEFORE WHAT: the help window shows text, and other
# pixels than BEFORE.
expect_new_text() {
    local window=$1 before=$2 what=$3 i
    for ((i = 0; i < 50; i++)); do
        expect_topic "$window" "$what"
        [ "$topic_counts" != "$before" ] && return 0
        sleep 0.2
    done
    fail "$what: the help window still shows the same pixels ($topic_counts)"
}

# resize_help WINDOW: makes the help window 300 x 500 as a user would, with
# the window manager or by the corner of the frame it draws itself.
resize_help() {
    local window=$1 x y width height
    if [ "$window_manager" = wm ]; then
        xdo windowsize --sync "$window" 300 500
    else
        read -r x y width height _ < <(probe geometry "$window") || fail "the help window is gone"
        xdo mousemove --sync $((x + width - 2)) $((y + height - 2))
        xdo mousedown 1
        xdo mousemove --sync $((x + 300 - 2)) $((y + 500 - 2))
        xdo mouseup 1
    fi
    local i
    for ((i = 0; i < 50; i++)); do
        read -r x y width height _ < <(probe geometry "$window") || fail "the help window is gone"
        [ "$width" = 300 ] && [ "$height" = 500 ] && return 0
        sleep 0.2
    done
    fail "the help window is ${width}x$height after resizing it to 300x500"
}

# e2e: also under a window manager
case_password_help() {
    start_display
    open_configuration
    key_in "$config" F1
    sleep 1
    [ "$(windows_named "$DISPLAY_NAME" | wc -l)" = 1 ] || fail "F1 in the configuration dialog opened a window"
    [ -z "$(windows_named "$HELP_TITLE")" ] || fail "F1 in the configuration dialog opened help"
    key_in "$config" alt+p alt+s
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog after Alt+P, Alt+S"
    local change help top topic_counts
    change=$(windows_named "$CHANGE_TITLE")

    # F1: the topic, scrolled by the keyboard, closed by Esc.
    key_in "$config" F1
    wait_windows "$HELP_TITLE" 1 "$config" "help window after F1"
    help=$(windows_named "$HELP_TITLE")
    expect_topic "$help" "help after F1"
    top=$topic_counts
    shot help
    key_in "$config" End
    expect_new_text "$help" "$top" "help after End"
    key_in "$config" Escape
    wait_windows "$HELP_TITLE" 0 "$config" "help window gone after Esc"
    wait_windows "$CHANGE_TITLE" 1 "$config" "change-password dialog still open after help"

    # The Help button: the topic again, in a window that can be resized; it
    # closes with the dialog.
    click_at "$change" "$CHANGE_SIZE" "$CHANGE_HELP"
    wait_windows "$HELP_TITLE" 1 "$config" "help window after the Help button"
    help=$(windows_named "$HELP_TITLE")
    expect_topic "$help" "help after the Help button"
    [ "$topic_counts" = "$top" ] || fail "the Help button shows other pixels ($topic_counts) than F1 did ($top)"
    resize_help "$help"
    expect_new_text "$help" "$top" "help after resizing"
    shot help-resized
    [ "$(windows_named "$DISPLAY_NAME" | wc -l)" = 1 ] || fail "help showed a message box"
    click_at "$change" "$CHANGE_SIZE" "$CHANGE_CANCEL"
    wait_windows "$CHANGE_TITLE" 0 "$config" "change-password dialog gone after Cancel"
    wait_windows "$HELP_TITLE" 0 "$config" "help window gone with the dialog"
    key_in "$config" Escape
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Esc"
    [ -f "$ini" ] && fail "help or Cancel wrote control.ini"
    return 0
}

# --- the unlock prompt ----------------------------------------------------------

case_unlock() {
    start_display
    write_protected_config "$ABC_ENCODED"
    start_saver
    open_prompt
    shot prompt
    local x y width height
    read -r x y width height _ < <(probe geometry "$prompt")
    if [ "$x" != $((SCREEN_WIDTH / 2 - width / 2)) ] || [ "$y" != $((SCREEN_HEIGHT / 2 - height / 2)) ]; then
        fail "prompt at $x,$y size ${width}x$height is not centred on the screen"
    fi

    key_in "$saver" Escape
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone after Esc"
    sleep 0.5
    expect_alive "$saver" "Esc in the prompt"

    open_prompt
    wrong_password wrong
    # only the saver shows: ziks in white on black, nothing of the dialogs left
    local white other
    wait_ziks alone
    [ "$white" -gt 0 ] || fail "no zik on the screen after the notice"
    [ "$other" = 0 ] || fail "$other pixels neither black nor white after the notice closed"

    # a new prompt with an empty field: the right password in other letter case
    open_prompt
    unlock_with ABC
}

run_case
