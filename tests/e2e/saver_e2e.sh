#!/usr/bin/env bash
# End-to-end tests: the real saver on an X server of its own (Xvfb), driven
# with xdotool as a person would drive it.
#
# usage: saver_e2e.sh CASE SCURRIMPS XPROBE ZIK_MATCH
#
# Each run starts its own Xvfb on a free display and its own configuration
# directory, and removes both, with every process it started, however it ends.
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
zik_match=${4:?path of headless_zik_match}

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-e2e
saver=""   # pids set by start_program
config=""

write_protected_config() {
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n' >"$SCURRIMPS_CONFIG_DIR/control.ini"
}

# --- cases -----------------------------------------------------------------

case_covers_screen() {
    start_display
    start_saver
    local geometry
    geometry=$(probe geometry "$saver_window")
    [ "$geometry" = "0 0 $SCREEN_WIDTH $SCREEN_HEIGHT 1 1" ] ||
        fail "saver window geometry '$geometry', expected the whole screen, override-redirect, shown"
    [ "$(probe top)" = "$saver_window" ] || fail "the saver window is not the topmost window"
    [ "$(probe find-class "$SAVER_CLASS" | wc -l)" = 1 ] || fail "more than one saver window"
}

case_shows_ziks() {
    start_display
    start_saver
    local white other
    wait_ziks shown
    [ "$white" -gt 0 ] || fail "no zik on the screen after 5s"
    [ "$other" = 0 ] || fail "$other pixels neither black nor white"
    # every white pixel belongs to one of the default count of 48 x 48 ziks:
    # the rest of the screen, the white root included, is covered in black
    [ "$white" -le $((DEFAULT_ZIKS * SPRITE_SIZE * SPRITE_SIZE)) ] ||
        fail "$white white pixels: more than the ziks can show"
    alive "$saver" || fail "the saver ended by itself"
}

# One zik, read back from the saver window while it crawls, is the very
# sprite that the headless backend draws, on a black window with no trail.
case_zik_drawn_as_headless() {
    printf '[ScreenSaver.Ziks]\r\nNumber of ziks=1\r\n' >"$SCURRIMPS_CONFIG_DIR/control.ini"
    start_display
    start_saver
    local i verdict=""
    # the zik enters at an edge; a look may also fall between two ticks' requests
    for ((i = 0; i < 100; i++)); do
        probe image "$saver_window" >"$work/window.txt" || fail "cannot read the saver window"
        verdict=$("$zik_match" <"$work/window.txt") && return 0
        sleep 0.1
    done
    fail "no look at the window showed one whole zik as drawn headless; last: $verdict"
}

case_small_moves_keep_running() {
    start_display
    start_saver
    # each step stays within 3 pixels (|dx| + |dy|) of where the pointer began
    xdo mousemove_relative 1 1
    sleep 0.2
    xdo mousemove_relative -- -1 -1
    sleep 0.2
    xdo mousemove_relative 2 0
    sleep 0.2
    xdo mousemove_relative 0 1
    sleep 1
    alive "$saver" || fail "small movements ended the saver (code $(wait "$saver"; echo $?))"
    [ -n "$(probe find-class "$SAVER_CLASS")" ] || fail "the saver window is gone"
}

case_large_move_ends() {
    start_display
    start_saver
    xdo mousemove_relative 1 0   # the first movement only records where the pointer is
    sleep 0.5
    alive "$saver" || fail "the first movement ended the saver"
    xdo mousemove_relative 5 5
    wait_exit "$saver" 5
    expect_code 0 $? "after a large movement"
}

case_key_ends() {
    start_display
    start_saver
    xdo key a
    wait_exit "$saver" 5
    expect_code 0 $? "after a key"
}

case_button_ends() {
    start_display
    start_saver
    xdo click 1
    wait_exit "$saver" 5
    expect_code 0 $? "after a button"
}

case_second_copy_exits() {
    start_display
    start_saver
    local code=0
    timeout 10 "$scurrimps" /s >"$work/second.out" 2>"$work/second.err" || code=$?
    expect_code 0 "$code" "second copy"
    [ "$(probe find-class "$SAVER_CLASS" | wc -l)" = 1 ] || fail "the second copy showed a window"
    alive "$saver" || fail "the first copy ended"
    xdo key a
    wait_exit "$saver" 5
    expect_code 0 $? "first copy after a key"
}

# An open settings dialog is no saver: the lock still starts, and holds.
case_saver_locks_while_configuring() {
    start_display
    write_protected_config
    start_program config /c
    wait_window find-name "$DISPLAY_NAME" "$config" >/dev/null || exit 1
    start_saver
    [ "$(probe top)" = "$saver_window" ] || fail "the saver window is not above the settings dialog"
    xdo key a
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(windows_named "$DISPLAY_NAME" | wc -l)" = 2 ] && break
        alive "$saver" || fail "a key ended the protected saver (code $(wait "$saver"; echo $?))"
        sleep 0.1
    done
    [ "$i" -lt 100 ] || fail "no unlock prompt beside the settings dialog"
    alive "$config" || fail "the configuration dialog ended"
}

case_configuration_cancel_exits_1() {
    start_display
    start_program config
    local dialog
    dialog=$(wait_window find-name "$DISPLAY_NAME" "$config") || exit 1
    xdo windowfocus --sync "$dialog"
    xdo key Escape
    wait_exit "$config" 5
    expect_code 1 $? "configuration dialog after Cancel"
}

case_protected_key_opens_prompt() {
    start_display
    write_protected_config
    start_saver
    xdo key a
    wait_window find-name "$DISPLAY_NAME" "$saver" >/dev/null || exit 1
    xdo key Escape
    local i
    for ((i = 0; i < 50; i++)); do
        [ -z "$(probe find-name "$DISPLAY_NAME")" ] && break
        sleep 0.1
    done
    [ -z "$(probe find-name "$DISPLAY_NAME")" ] || fail "the unlock prompt stayed open after Cancel"
    sleep 0.5
    alive "$saver" || fail "Cancel in the unlock prompt ended the saver"
    [ -n "$(probe find-class "$SAVER_CLASS")" ] || fail "the saver window is gone"
}

case_protected_without_grab_refuses() {
    start_display
    write_protected_config
    # a rival client holds the keyboard and pointer, as a menu or another
    # locker would
    "$xprobe" grab >"$work/grab.out" 2>"$work/grab.err" &
    started+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        grep -q grabbed "$work/grab.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q grabbed "$work/grab.out" || fail "the rival client could not grab"
    local code=0
    timeout 30 "$scurrimps" /s >"$work/saver.out" 2>"$work/saver.err" || code=$?
    expect_code 2 "$code" "protected saver without the grabs"
    expect_one_line "$work/saver.err"
    grep -q "not locking" "$work/saver.err" || fail "unexpected message: $(cat "$work/saver.err")"
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "the saver window stayed"
}

# A locked saver is one process holding the screen: whatever reaches it from
# outside must not end it, and afterwards only the password opens it.
case_protected_survives_input_flood() {
    start_display
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n' \
        >"$SCURRIMPS_CONFIG_DIR/control.ini"
    start_saver
    local round
    for ((round = 0; round < 4; round++)); do
        # odd keys, keys with no Windows-1252 character (xdotool remaps the
        # keyboard for them, so the saver also sees keymap changes), chords
        xdo key --delay 5 F1 shift+F1 alt+F4 ctrl+alt+Delete super+l Multi_key Menu \
            Pause Scroll_Lock Num_Lock KP_Enter alt+Tab ctrl+Escape F10 alt+space
        xdo type --delay 2 "$(printf 'x%.0s' {1..30}) ßéü€ΩЖ漢☃ 12345 !@#\$%^&*()"
        xdo key --delay 5 Return Escape Return BackSpace Delete Home End Tab
        xdo mousemove --sync 10 10 click 1 mousemove 1000 700 click 3 click 2 click --repeat 5 1
        xdo mousemove_relative 200 150 mousemove_relative -- -400 -300
    done
    sleep 0.5
    alive "$saver" || fail "the flood of input ended the protected saver"
    # close whatever prompt or notice the flood left open (a notice stays until
    # the delay that its wrong passwords earned has passed), then unlock
    local i j
    for ((i = 0; i < 60; i++)); do
        [ -z "$(probe find-name "$DISPLAY_NAME")" ] && break
        xdo key Escape
        for ((j = 0; j < 10; j++)); do
            [ -z "$(probe find-name "$DISPLAY_NAME")" ] && break
            sleep 0.1
        done
    done
    [ -z "$(probe find-name "$DISPLAY_NAME")" ] || fail "a prompt or notice stays open after Escape"
    alive "$saver" || fail "the saver ended without its password"
    xdo key a
    wait_window find-name "$DISPLAY_NAME" "$saver" >/dev/null || exit 1
    xdo type abc
    xdo key Return
    wait_exit "$saver" 5
    expect_code 0 $? "protected saver after the flood and the right password"
}

# control.ini is shared with other programs: junk in it must neither crash
# the saver nor turn the protection off.
case_malformed_config_keeps_locking() {
    start_display
    {
        head -c 4096 /dev/urandom
        printf '\n[ScreenSaver.Ziks]\nNumber of ziks=45\nPWProtected=1\nno equals sign here\n'
        printf '[ScreenSaver.Ziks]\nPWProtected=0\n'
        head -c 2048 /dev/zero
        printf '%*s\n' 70000 '' | tr ' ' 'A'
    } >"$SCURRIMPS_CONFIG_DIR/control.ini"
    start_saver
    wait_ziks shown || fail "no zik shows with a malformed control.ini"
    xdo key a
    wait_window find-name "$DISPLAY_NAME" "$saver" >/dev/null || exit 1
    xdo key Escape
    sleep 0.5
    alive "$saver" || fail "the saver ended although control.ini turns protection on"
}

# Every mode says the same when there is no display, DISPLAY unset or empty.
case_no_display() {
    local display mode code expected words
    expected='scurrimps: cannot open display: DISPLAY is not set, WAYLAND_DISPLAY is not set'
    expected+=' (set DISPLAY for an X server or WAYLAND_DISPLAY for a Wayland compositor)'
    for display in unset empty; do
        for mode in "/s" "/c" "" "-h" "/s --lock" "--root" "--window-id 0x200001"; do
            code=0
            read -ra words <<<"$mode"
            if [ "$display" = unset ]; then
                env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$scurrimps" "${words[@]}" \
                    >"$work/saver.out" 2>"$work/saver.err" || code=$?
            else
                env -u WAYLAND_DISPLAY DISPLAY= timeout 10 "$scurrimps" "${words[@]}" \
                    >"$work/saver.out" 2>"$work/saver.err" || code=$?
            fi
            expect_code 1 "$code" "'$mode' with DISPLAY $display"
            [ "$(tail -n 1 "$work/saver.err")" = "$expected" ] ||
                fail "'$mode' with DISPLAY $display says: $(cat "$work/saver.err")"
        done
    done
}

# Other arguments open the settings dialog, as before, and one line on stderr
# names them.
case_other_arguments_open_the_settings() {
    start_display
    local args words
    for args in "-h" "/?" "/x y"; do
        read -ra words <<<"$args"
        start_program config "${words[@]}"
        local dialog
        dialog=$(wait_window find-name "$DISPLAY_NAME" "$config") || exit 1
        xdo windowfocus --sync "$dialog"
        xdo key Escape
        wait_exit "$config" 5
        expect_code 1 $? "the settings dialog of '$args' after Cancel"
        expect_one_line "$work/config.err"
        grep -qF -- "\"$args\" is no mode of its own" "$work/config.err" && grep -qF -- "--help" "$work/config.err" ||
            fail "'$args' says: $(cat "$work/config.err")"
    done
}

run_case
