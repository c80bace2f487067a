#!/usr/bin/env bash
# End-to-end tests on Wayland: the real program on a headless compositor of
# the test's own (sway or labwc, as SCURRIMPS_E2E_COMPOSITOR says, or weston
# for a compositor without any lock protocol), run as an ordinary user,
# driven with wtype and seen with grim and the compositor's own tools
# (swaymsg; wlr-randr and wlrctl on labwc), as a person would.
#
# usage: wayland_e2e.sh CASE SCURRIMPS PPM_COLOURS XPROBE VIRTUAL_POINTER PAM_WRAPPER PAM_MATRIX
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
ppm_colours=${3:?path of ppm_colours}
xprobe=${4:?path of xprobe}
virtual_pointer_tool=${5:?path of virtual_pointer}
pam_wrapper=${6:?path of libpam_wrapper.so}
pam_matrix=${7:?path of pam_matrix.so}

SCREEN_WIDTH=640
SCREEN_HEIGHT=480
PASSWORD=abc
ENCODED_PASSWORD=kiC   # abc as control.ini stores it
LOGIN_PASSWORD=Zik-7pw  # the login lock's, as the test's own PAM knows it

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=wayland_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"
begin_run scurrimps-wayland-e2e
saver=""
sway=""
labwc=""
weston=""
session_env=()
ini=$SCURRIMPS_CONFIG_DIR/control.ini

# write_locked_config [SETTING]: protected by $PASSWORD, with one more line
# of the module's settings.
write_locked_config() {
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n%s[ScreenSaver]\r\nPassword=%s\r\n' \
        "${1:+$1$'\r\n'}" "$ENCODED_PASSWORD" >"$ini"
    [ "$(id -u)" = 0 ] && chown "$TEST_USER" "$ini"
}

# The saver alone covers every output: ziks (white) on black, no red of the
# desktop and nothing else.
saver_alone() {
    read -r white _ red other < <(screen_colours) || return 1
    [ "$white" -gt 0 ] && [ "$red" = 0 ] && [ "$other" = 0 ]
}

# A dialog over the saver: its grey face, and still no desktop.
dialog_over_saver() {
    read -r _ _ red other < <(screen_colours) || return 1
    [ "$red" = 0 ] && [ "$other" -gt 1000 ]
}

# Covered, though not in the saver's colours alone: no desktop, and black.
saver_covers() {
    read -r _ black red _ < <(screen_colours) || return 1
    [ "$red" = 0 ] && [ "$black" -gt 0 ]
}

desktop_shows() {
    read -r _ _ red _ < <(screen_colours) && [ "$red" -gt 0 ]
}

wait_saver_alone() {
    local i
    for ((i = 0; i < 100; i++)); do
        saver_alone && return 0
        alive "$saver" || { wait "$saver"; fail "$1: the saver ended with code $?"; }
        sleep 0.1
    done
    fail "$1: the screen is not the saver's alone ($(screen_colours) white, black, red, other)"
}

wait_dialog() {
    local i
    for ((i = 0; i < 100; i++)); do
        dialog_over_saver && return 0
        alive "$saver" || { wait "$saver"; fail "$1: the saver ended with code $?"; }
        sleep 0.1
    done
    fail "$1: no dialog over the saver ($(screen_colours) white, black, red, other)"
}

# Two shots a moment apart differ: the ziks crawl.
expect_ziks_moving() {
    local first second i
    first=$(in_session timeout 10 grim -t ppm - | md5sum)
    for ((i = 0; i < 30; i++)); do
        sleep 0.1
        second=$(in_session timeout 10 grim -t ppm - | md5sum)
        [ "$first" != "$second" ] && return 0
    done
    fail "the ziks do not move"
}

start_wayland_saver() {
    start_session_program saver /s
    wait_saver_alone "the saver's start"
}

# --- cases --------------------------------------------------------------------

# Two outputs side by side: the saver covers both, the ziks crawl, and a key
# ends it with 0.
case_saver_covers_outputs() {
    prepare_user_workspace
    start_compositor 2
    start_wayland_saver
    expect_ziks_moving
    keep_shot saver
    type_keys a
    wait_exit "$saver" 10
    expect_code 0 $? "a key on the unprotected saver"
}

# An output plugged in while the lock runs is covered too.
case_lock_covers_new_output() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    plug_output || fail "$compositor did not add an output"
    poll_until 10 "$compositor shows no second output" eval '[ "$(outputs_shown)" = 2 ]'
    wait_saver_alone "the second output"
    alive "$saver" || fail "a new output ended the lock"
}

# Another locker holding the input (here a second lock that is not a
# previous instance: its runtime directory is another, the compositor named by
# path): the compositor refuses it, and it says so in one line and ends with
# 2; the first lock holds on.
case_lock_refused_while_input_held() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    local first=$saver other=$work/run2
    mkdir -p "$other"
    chmod 700 "$other"
    [ "$(id -u)" = 0 ] && chown "$TEST_USER" "$other"
    start_command saver ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$other" \
        WAYLAND_DISPLAY="$runtime/$wayland_display" SCURRIMPS_CONFIG_DIR="$SCURRIMPS_CONFIG_DIR" ${run_env[@]+"${run_env[@]}"} "$program" /s
    wait_exit "$saver" 10
    expect_code 2 $? "a second lock while the first holds the input"
    expect_one_line "$work/saver.err"
    saver=$first
    alive "$saver" || fail "the refused lock ended the first"
    unlock_sequence
}

# unlock_sequence [RIGHT [WRONG]]: a key shows the prompt over the saver, a
# wrong password (xyz) keeps it locked, and the right one ($PASSWORD) ends it
# with 0.
unlock_sequence() {
    local right=${1:-$PASSWORD} wrong=${2:-xyz}
    type_keys a
    wait_dialog "a key on the lock"
    keep_shot prompt
    type_keys "$wrong" -k Return
    sleep 0.5
    alive "$saver" || fail "a wrong password ended the saver"
    sleep 1.2
    type_keys -k Return
    wait_saver_alone "the wrong-password notice dismissed"
    alive "$saver" || fail "the saver ended after a wrong password"
    type_keys a
    wait_dialog "a key after the wrong password"
    type_keys "$right" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the right password"
}

case_lock_needs_password() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    unlock_sequence
}

# With an X server at hand too (XWayland's, say), a lock on Wayland stays
# on Wayland: an X11 lock would hold only the X clients.
case_lock_ignores_display() {
    start_display
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    session_env=(DISPLAY="$DISPLAY")
    start_wayland_saver
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "the lock opened a window on the X server"
    unlock_sequence
}

# weston offers neither a session lock nor an input inhibitor: a protected
# saver says so in one line and ends with 2, and an unprotected one still
# runs.
case_weston_refuses_lock() {
    prepare_user_workspace
    write_locked_config
    start_weston
    start_session_program saver /s
    wait_exit "$saver" 20
    expect_code 2 $? "a protected saver on weston"
    expect_one_line "$work/saver.err"
}

# The window of a settings dialog among the compositor's windows: app_id
# "scurrimps" and the caption as its name (its title).
config_window_in_tree() {
    local tree
    if [ "$compositor" = labwc ]; then
        in_session timeout 5 wlrctl toplevel find app_id:scurrimps title:Scurrimps
        return
    fi
    tree=$(in_session timeout 5 swaymsg -t get_tree 2>/dev/null) || return 1
    grep -q '"name": "Scurrimps"' <<<"$tree" && grep -q '"app_id": "scurrimps"' <<<"$tree" &&
        grep -q '"shell": "xdg_shell"' <<<"$tree"
}

# /c is an ordinary window that works by keyboard: the number of ziks typed
# into its field (selected when it opens), Alt+P for "Password Protected",
# Enter for OK, written; Esc closes it without writing.
case_config_by_keyboard() {
    prepare_user_workspace
    start_compositor 1
    start_session_program saver /c
    poll_until 10 "no settings window among $compositor's" config_window_in_tree
    keep_shot config
    type_keys 5 -M alt p -m alt -k Return
    wait_exit "$saver" 10
    expect_code 1 $? "/c closed with OK"
    grep -q '^Number of ziks=5' "$ini" || fail "OK did not save the number typed: $(cat "$ini" 2>&1)"
    grep -q '^PWProtected=1' "$ini" || fail "Alt+P did not tick Password Protected: $(cat "$ini" 2>&1)"

    start_session_program saver /c
    poll_until 10 "no settings window the second time" config_window_in_tree
    type_keys 7 -k Escape
    wait_exit "$saver" 10
    expect_code 1 $? "/c closed with Esc"
    grep -q '^Number of ziks=5' "$ini" || fail "Esc saved the number typed: $(cat "$ini" 2>&1)"
}

# A second saver on the same compositor is a previous instance: it ends at
# once with 0 and the first one goes on.
case_second_saver_same_compositor() {
    prepare_user_workspace
    start_compositor 1
    start_wayland_saver
    local first=$saver
    start_session_program saver /s
    wait_exit "$saver" 10
    expect_code 0 $? "a second saver"
    alive "$first" || fail "the second saver ended the first"
    saver=$first
    saver_alone || fail "the first saver no longer covers the screen"
}

# The README's recipe, quickened: swayidle starts the saver once the session
# has been idle, here for a second; a key ends it, and the next idle second
# starts it again.
case_swayidle_starts_saver() {
    command -v swayidle >/dev/null || fail "swayidle is missing: run tools/setup.sh --tests"
    prepare_user_workspace
    start_compositor 1
    start_command swayidle ${as_user[@]+"${as_user[@]}"} env -i PATH="$work/bin:/usr/bin:/bin" \
        XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland_display" SCURRIMPS_CONFIG_DIR="$SCURRIMPS_CONFIG_DIR" \
        swayidle timeout 1 'scurrimps /s'
    poll_until 10 "swayidle did not start the saver" saver_alone
    type_keys a
    poll_until 10 "a key did not end the saver" desktop_shows
    poll_until 10 "swayidle did not start the saver again" saver_alone
}

# dialog_measure: the dialog over the saver in a shot: its box (left, top,
# width, height), its dark pixels, and its 2 x 2 blocks not of one colour.
dialog_measure() { in_session timeout 10 grim -t ppm - 2>>"$work/grim.err" | "$ppm_colours" dialog; }

# most_white: the most white pixels in a few shots over three seconds: the
# one zik's whole body, wherever it crawls.
most_white() {
    local i most=0 white
    for ((i = 0; i < 15; i++)); do
        read -r white _ < <(screen_colours) && [ "$white" -gt "$most" ] && most=$white
        sleep 0.2
    done
    echo "$most"
}

# The output's scale doubled while the lock shows its prompt: the prompt
# keeps its logical size and is drawn anew at twice the resolution (not
# doubled by the compositor) with all of its text, as much of it as in a
# prompt opened at that scale; the zik's body covers four times the pixels;
# and the lock still opens with the password only.
case_scale_change_followed() {
    prepare_user_workspace
    write_locked_config "Number of ziks=1"
    start_compositor 1
    start_wayland_saver
    local body_before body_after width height ink i
    local now_width=0 now_height=0 now_ink=0 mixed=0 fresh_ink
    body_before=$(most_white)
    type_keys a
    wait_dialog "a key on the lock"
    read -r _ _ width height ink _ < <(dialog_measure) || fail "no shot of the prompt"
    set_output HEADLESS-1 scale 2 || fail "$compositor did not take the scale"
    for ((i = 0; i < 100; i++)); do
        read -r _ _ now_width now_height now_ink mixed < <(dialog_measure)
        [ "$now_width" = $((width * 2)) ] && [ "$now_height" = $((height * 2)) ] && [ "$mixed" -gt 0 ] && break
        alive "$saver" || fail "the lock ended with the scale"
        sleep 0.1
    done
    [ "$now_width" = $((width * 2)) ] && [ "$now_height" = $((height * 2)) ] ||
        fail "the prompt, ${width}x$height at scale 1, is ${now_width}x$now_height at scale 2"
    [ "$mixed" -gt 0 ] || fail "the prompt at scale 2 is its old picture doubled"
    keep_shot prompt
    type_keys -k Escape
    wait_saver_alone "the prompt cancelled at the new scale"
    body_after=$(most_white)
    [ "$body_after" -ge $((body_before * 3)) ] && [ "$body_after" -le $((body_before * 5)) ] ||
        fail "the zik's body: $body_before pixels at scale 1, $body_after at scale 2"
    type_keys a
    wait_dialog "a key at the new scale"
    read -r _ _ _ _ fresh_ink _ < <(dialog_measure) || fail "no shot of the new prompt"
    [ $((now_ink * 100)) -ge $((fresh_ink * 95)) ] && [ $((now_ink * 100)) -le $((fresh_ink * 105)) ] ||
        fail "the prompt kept over the change has $now_ink dark pixels, one opened at scale 2 $fresh_ink"
    [ "$now_ink" -gt $((ink * 3)) ] || fail "the prompt's text did not grow with the scale ($ink, then $now_ink)"
    type_keys -k Escape
    wait_saver_alone "the new prompt cancelled"
    unlock_sequence
}

# text_on_screen TEXT: a line of dialog text in a shot of every output
# (tests/e2e_wayland/text_in_shot.cpp, built beside ppm_colours).
text_on_screen() {
    in_session timeout 10 grim -t ppm - 2>>"$work/grim.err" | "$(dirname "$ppm_colours")/text_in_shot" "$1"
}

# After a wrong password the notice shows above the prompt, its text on the
# screen (not hidden beneath the prompt with the keys going to it), and
# Enter on it brings the saver back; the password still opens the lock.
case_notice_over_prompt() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    type_keys a
    wait_dialog "a key on the lock"
    # the probe finds the prompt's own label: it would find the notice's
    poll_until 10 "the prompt's label is not on the screen" text_on_screen "Password:"
    type_keys xyz -k Return
    poll_until 10 "the notice's text is not on the screen" text_on_screen "Incorrect password;"
    keep_shot notice
    sleep 1.2
    type_keys -k Return
    wait_saver_alone "the notice dismissed"
    type_keys a
    wait_dialog "a key after the notice"
    type_keys "$PASSWORD" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the password after the notice"
}

# The output's scale (2, 1.5, back to 1), resolution and turn changed while
# the lock shows: the lock never ends (a commit of the old size after the
# compositor's configure is a protocol error that leaves the session locked
# with nobody to open it), the saver alone still covers the output after
# each, and the password opens the lock.
case_output_changes_keep_lock() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    local change
    for change in "scale 2" "scale 1.5" "scale 1" "resolution 800x600" "transform 90" "transform normal" \
        "resolution 640x480"; do
        # shellcheck disable=SC2086  # the setting is words
        set_output HEADLESS-1 $change || fail "the compositor did not take $change"
        sleep 0.5
        alive "$saver" || { wait "$saver"; fail "$change ended the lock with code $?: $(tail -n 3 "$work/saver.err")"; }
        # 640 x 480 at 1.5 is no whole number of logical pixels (426.67), and
        # some pixels in the shot are blended: without the fractional scale
        # the compositor shrinks what it is given, grey edges on the ziks
        # (fractional_scale_drawn_sharp takes an output that divides)
        if [ "$change" = "scale 1.5" ]; then
            poll_until 10 "after $change the saver does not cover the output" saver_covers
        else
            wait_saver_alone "after $change"
        fi
    done
    keep_shot changed
    unlock_sequence
}

# The only output switched off and on again (its global gone and back): the
# lock covers it at once, and a key brings the prompt on it.
case_output_back_after_all_gone() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    set_output HEADLESS-1 disable || fail "the compositor did not switch the output off"
    sleep 1
    alive "$saver" || fail "the lock ended with the last output"
    set_output HEADLESS-1 enable || fail "the compositor did not switch the output on"
    # bounded in time: a shot of an output that nobody covers may hang
    local until=$((SECONDS + 20))
    until saver_alone; do
        alive "$saver" || fail "the lock ended when the output came back"
        [ "$SECONDS" -lt "$until" ] || fail "the output switched on again is not covered ($(screen_colours))"
        sleep 0.2
    done
    keep_shot back
    unlock_sequence
}

# offered INTERFACE: the compositor offers that global.
offered() { in_session timeout 5 "$work/bin/virtual_pointer" offers "$1"; }

# shot_size: the width and height of a shot of every output, at the scale given.
shot_size() {
    in_session timeout 10 grim -s "$1" -t ppm - 2>>"$work/grim.err" | head -c 20 | tr '\n' ' ' | awk '{ print $2, $3 }'
}

# A fractional scale, 1.5 on a 1920 x 1200 output (1280 x 800 logical).
# Where the compositor offers wp_fractional_scale_v1 (sway 1.10) the lock
# is drawn at the output's own pixels: a shot at 1.5 is 1920 x 1200 and holds
# nothing but the saver's white and black, no pixel blended by a compositor
# shrinking a larger buffer (the zik's edges would be grey), and the prompt's
# label is there exactly as the dialogs' face renders at 1.5, sharp. Where it
# is not (sway 1.7), the lock draws at the next whole scale, as before, and
# the compositor shrinks it: covered all the same. Either way the password
# opens it.
case_fractional_scale_drawn_sharp() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    set_output HEADLESS-1 resolution 1920x1200 || fail "the compositor did not take 1920x1200"
    set_output HEADLESS-1 scale 1.5 || fail "the compositor did not take scale 1.5"
    start_session_program saver /s
    if offered wp_fractional_scale_manager_v1; then
        wait_saver_alone "the lock at 1.5"
        local size
        size=$(shot_size 1.5)
        [ "$size" = "1920 1200" ] || fail "a shot at 1.5 is $size, not the output's 1920 1200"
        type_keys a
        wait_dialog "a key on the lock at 1.5"
        poll_until 10 "the prompt's label is not drawn at 1.5 in the output's pixels" \
            eval 'in_session timeout 10 grim -s 1.5 -t ppm - 2>>"$work/grim.err" |
                "$(dirname "$ppm_colours")/text_in_shot" "Password:" 1.5'
        keep_shot prompt
        type_keys -k Escape
        wait_saver_alone "the prompt cancelled at 1.5"
        type_keys a
        wait_dialog "a key after the prompt was cancelled"
    else
        echo "the compositor offers no fractional scale: the lock draws at the whole scale above 1.5"
        poll_until 10 "the lock does not cover the output at 1.5" saver_covers
        type_keys a
        poll_until 10 "no prompt at 1.5" dialog_over_saver
        sleep 1
        # drawn at 2 and shrunk: its text is not the faces rendered at 1.5
        in_session timeout 10 grim -s 1.5 -t ppm - 2>>"$work/grim.err" |
            "$(dirname "$ppm_colours")/text_in_shot" "Password:" 1.5 >/dev/null &&
            fail "the prompt's label is drawn at 1.5 on a compositor without fractional scale"
    fi
    type_keys "$PASSWORD" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the password at 1.5"
}

# --- the lock as two processes ------------------------------------------------

# The lock's module: the holder's one child (the password check's process is
# the module's).
module_pid() { pgrep -P "$saver" | head -n 1; }

# desktop_red: the red pixels beside the dialogs (the desktop, or sway's
# screen of a locker that died; a dialog's icon has red too), and the
# dialogs' pixels.
desktop_red() { in_session timeout 10 grim -t ppm - 2>>"$work/grim.err" | "$ppm_colours" desktop; }

# start_watch: a shot every 100 ms while the case runs; each one that shows
# red beside the dialogs is a line in $work/watch.out.
start_watch() {
    (
        while :; do
            read -r red _ < <(desktop_red) && [ "${red:-0}" -gt 0 ] && echo "red: $red pixels"
            sleep 0.1
        done
    ) >"$work/watch.out" 2>/dev/null &
    started+=($!)
}

# held_dialog: a dialog over the lock, prompt or notice, and no red beside it.
held_dialog() {
    local red other
    read -r red other < <(desktop_red) || return 1
    [ "$red" = 0 ] && [ "$other" -gt 1000 ]
}

# start_focus_taker: a settings dialog, an ordinary window that the
# compositor would give the keyboard, opened anew after each fault; a key it
# got would end it (Return) or change the number of ziks in control.ini.
start_focus_taker() {
    session_env=()
    start_session_program config /c
    session_env=("${held_env[@]}")
    config_takers+=("$config")
}

# new_module OLD: waits, a bounded time, for a module other than OLD.
new_module() {
    local old=$1 i pid
    for ((i = 0; i < 100; i++)); do
        pid=$(module_pid)
        [ -n "$pid" ] && [ "$pid" != "$old" ] && ! grep -q '^State:.*T' "/proc/$pid/status" 2>/dev/null && return 0
        alive "$saver" || { wait "$saver"; fail "the holder ended with code $? after the module's fault"; }
        sleep 0.1
    done
    fail "no new module within 10 s of the fault"
}

# prompt_within_a_second WHAT: after a key, a dialog over the saver within a
# second of the key's arrival (wtype's own start aside).
prompt_within_a_second() {
    local i
    type_keys a
    for ((i = 0; i < 10; i++)); do
        held_dialog && return 0
        sleep 0.1
    done
    fail "$1: no prompt within a second of a key ($(screen_colours) white, black, red, other)"
}

# dismiss_dialogs: Escape until the saver is alone again; a notice goes only
# once its wait (up to 30 s) is over.
dismiss_dialogs() {
    local until=$((SECONDS + 45))
    while ((SECONDS < until)); do
        saver_alone && return 0
        type_keys -k Escape
    done
    fail "the dialogs do not go ($(screen_colours) white, black, red, other)"
}

# bring_state STATE: the lock as the fault is to find it.
bring_state() {
    case $1 in
    colony) wait_saver_alone "the colony before the fault" ;;
    prompt) type_keys a && wait_dialog "the prompt before the fault" ;;
    typed) type_keys a && wait_dialog "the prompt before the fault" && type_keys xy ;;
    notice)
        type_keys a && wait_dialog "the prompt before the fault"
        type_keys zzz -k Return
        wrong_at=$(date +%s%N)
        poll_until 10 "no notice after a wrong password" eval '[ "$(dialog_size)" != "$prompt_size" ]'
        wrongs=$((wrongs + 1))
        ;;
    checking) type_keys a && wait_dialog "the prompt before the fault" && type_keys zzz -k Return ;;
    esac
}

# dialog_size: the width and height of the dialog over the saver.
dialog_size() {
    local width height
    read -r _ _ width height _ < <(dialog_measure) && echo "${width}x$height"
}

# held_faults MODE STATE...: the lock (MODE module: control.ini's password;
# login: --lock through the test's own PAM) as two processes, its module
# ended by SIGSEGV, SIGABRT, SIGKILL and stopped by SIGSTOP in each STATE,
# watched all along: never a red pixel (the desktop, or a dead locker's
# screen), never a key to the window beside the lock, a new module at once,
# a prompt on the next key within a second; after a fault in the wait after
# a wrong password, the notice again while the wait lasts; and at last the
# right password ends the lock with 0.
held_faults() {
    local mode=$1 state sig old right=$PASSWORD
    shift
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    held_env=(SCURRIMPS_WAYLAND_HOLDER=1)
    local lock_args=(/s)
    if [ "$mode" = login ]; then
        use_test_pam
        held_env+=("${pam_env[@]}")
        lock_args+=(--lock)
        right=$LOGIN_PASSWORD
    fi
    session_env=("${held_env[@]}")
    config_takers=()
    start_session_program saver "${lock_args[@]}"
    wait_saver_alone "the lock's start"
    [ -n "$(module_pid)" ] || fail "the lock runs as one process"
    type_keys a
    wait_dialog "the first prompt"
    prompt_size=$(dialog_size)
    dismiss_dialogs
    start_watch
    wrongs=0
    for state in "$@"; do
        for sig in SEGV ABRT KILL STOP; do
            case_label="$case_name: $state, SIG$sig"
            bring_state "$state"
            old=$(module_pid)
            kill "-$sig" "$old"
            new_module "$old"
            start_focus_taker
            sleep 0.3
            # the wait after the n-th wrong password is 2^(n-1) s (longer
            # when a check ended by a fault counted one more)
            if [ "$state" = notice ] &&
                (($(date +%s%N) / 1000000 + 2500 < wrong_at / 1000000 + 1000 * (1 << (wrongs - 1)))); then
                type_keys a
                poll_until 2 "no notice for the rest of the wait" eval '[ "$(dialog_size)" != "$prompt_size" ] && held_dialog'
            else
                prompt_within_a_second "SIG$sig in state $state"
            fi
            dismiss_dialogs
        done
    done
    case_label=$case_name
    [ ! -s "$work/watch.out" ] || fail "red showed during the faults: $(sort | uniq -c <"$work/watch.out" | head -n 3)"
    local taker
    for taker in "${config_takers[@]}"; do
        alive "$taker" || fail "a key reached the settings dialog beside the lock (it ended)"
    done
    ! grep -q '^Number of ziks' "$ini" || fail "a key reached the settings dialog beside the lock: $(cat "$ini")"
    type_keys a
    wait_dialog "the prompt after the faults"
    type_keys "$right" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the right password after the faults"
}

case_holder_module_faults() { held_faults module colony prompt typed notice; }
case_holder_login_faults() { held_faults login colony prompt typed checking notice; }

# A holder whose compositor goes says so and ends with 3, its module with it.
case_holder_compositor_lost() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    session_env=(SCURRIMPS_WAYLAND_HOLDER=1)
    start_wayland_saver
    local module
    module=$(module_pid)
    [ -n "$module" ] || fail "the lock runs as one process"
    kill -KILL ${sway:-} ${labwc:-}  # whichever the run started
    wait_exit "$saver" 10
    expect_code 3 $? "the holder after the compositor went"
    grep -q "lost the connection to the Wayland compositor" "$work/saver.err" ||
        fail "the holder did not say so: $(cat "$work/saver.err")"
    poll_until 5 "the module outlived its holder" eval '! kill -0 "$module" 2>/dev/null'
}

# use_test_pam: the test's own PAM (pam_wrapper with pam_matrix), which
# knows $LOGIN_PASSWORD; what the lock's environment needs for it in
# pam_env.
use_test_pam() {
    local user services=$work/pam/pam.d passdb=$work/pam/passdb
    user=$(test_user)
    [ -n "$user" ] || user=$(id -un)
    mkdir -p "$services"
    printf '%s:%s:scurrimps\n' "$user" "$LOGIN_PASSWORD" >"$passdb"
    printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' \
        "$pam_matrix" "$passdb" "$pam_matrix" "$passdb" >"$services/scurrimps"
    chmod -R a+rX "$work/pam"
    # the copies of the services that pam_wrapper makes in /tmp for the
    # lock's processes, left behind by those that end by _exit
    # shellcheck disable=SC2064  # the names as they are now
    trap "find /tmp -maxdepth 1 -name 'pam.?' -user '$user' -newer '$passdb' -exec rm -rf {} + 2>/dev/null; cleanup" EXIT
    start_compositor 1
    # without RTLD_DEEPBIND, which the sanitizers' runtime refuses (pam_wrapper
    # 1.1.4 reads uid_wrapper's name for the switch)
    pam_env=(LD_PRELOAD="$pam_wrapper" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$services"
        PAM_WRAPPER_DISABLE_DEEPBIND=1 UID_WRAPPER_DISABLE_DEEPBIND=1)
}

# `/s --lock` takes the login password, as the test's own PAM (pam_wrapper
# with pam_matrix) knows it: the module's own password is a wrong one, the
# screen stays covered, and the login password ends it with 0.
case_login_lock() {
    prepare_user_workspace
    write_locked_config
    use_test_pam
    start_compositor 1
    session_env=("${pam_env[@]}")
    start_session_program saver /s --lock
    session_env=()
    wait_saver_alone "the login lock's start"
    unlock_sequence "$LOGIN_PASSWORD" "$PASSWORD"
}

# A key held in the prompt repeats at the compositor's rate: a held
# BackSpace takes back all that was typed, and the password alone is left.
case_held_key_repeats() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    type_keys a
    wait_dialog "a key on the lock"
    type_keys -s 700 zzzzzzzzzzzz
    type_keys -s 700 -P BackSpace -s 3000 -p BackSpace
    type_keys -s 700 "$PASSWORD" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the password after a held BackSpace"
}

# The pointer coming (the compositor gives it to the saver's surface where
# the cursor stands) is no movement; then each of a button, another button
# and the wheel ends an unprotected saver with 0.
case_pointer_button_ends_saver() {
    prepare_user_workspace
    start_compositor 1
    local steps
    for steps in "press 1 release 1" "press 3 release 3" "wheel"; do
        start_wayland_saver
        point wait 1000
        alive "$saver" || fail "the pointer's coming ended the saver"
        # shellcheck disable=SC2086  # the steps are words
        point wait 1000 $steps wait 300
        wait_exit "$saver" 10
        expect_code 0 $? "$steps on the saver"
    done
}

# Movements of up to 3 pixels from where the pointer came leave the saver
# running, the pointer gone and back too; one beyond them ends it.
case_pointer_movement_ends_saver() {
    prepare_user_workspace
    start_compositor 1
    start_wayland_saver
    point wait 1000 by 2 1 wait 200 by 0 1 wait 300
    sleep 0.5
    alive "$saver" || fail "movements of 3 pixels ended the saver"
    point wait 1000 by 5 5 wait 300
    wait_exit "$saver" 10
    expect_code 0 $? "a movement of 7 pixels"
}

# A click on a lock shows the prompt; the lock holds, and the password opens it.
case_pointer_button_wakes_lock() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    point wait 1000 press 1 release 1 wait 300
    wait_dialog "a click on the lock"
    type_keys -s 700 "$PASSWORD" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the password after a click"
}

# colours_at X Y: the colours of the 12 x 19 pixels at (X, Y) as a shot with
# the cursor drawn in shows them (white, black, red, other).
colours_at() {
    in_session timeout 10 grim -c -g "$1,$2 12x19" -t ppm - 2>>"$work/grim.err" | "$ppm_colours"
}

# The pointer over the lock shows the arrow over the prompt (its outline, on a
# part of the prompt's face that is white alone) and nothing over the colony
# (no white where the ziks are not), as a shot with the cursor drawn in sees
# it.
case_arrow_over_prompt() {
    prepare_user_workspace
    write_locked_config
    start_compositor 1
    start_wayland_saver
    type_keys a
    wait_dialog "a key on the lock"
    keep_shot prompt
    local white black red other i
    # the pointer exists while the tool runs: first over the prompt's face, then the colony
    point at 330 270 wait 2500 at 600 440 wait 2500 &
    local pointer=$!
    sleep 1.5
    read -r white black red other < <(colours_at 330 270)
    keep_shot arrow
    [ $((black + other)) -gt 20 ] && [ "$white" -gt 20 ] ||
        fail "no arrow over the prompt: $white white, $black black, $red red, $other other"
    sleep 2.5
    for ((i = 0; i < 5; i++)); do
        read -r white black red other < <(colours_at 600 440)
        [ "$white" = 0 ] && break
        sleep 0.2
    done
    [ "$white" = 0 ] || fail "an image over the colony: $white white, $black black, $other other"
    wait "$pointer"
    type_keys -s 700 "$PASSWORD" -k Return
    wait_exit "$saver" 10
    expect_code 0 $? "the password after the pointer"
}

run_case
