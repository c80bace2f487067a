#!/usr/bin/env bash
# End-to-end tests of the lock: every key and button reaches the saver,
# whatever the keyboard layout, and another X client of the same user can
# neither uncover the screen nor take the input away for good nor type into
# the lock. The real saver on an X server of its own (Xvfb), driven with
# xdotool and attacked with our attacker client.
#
# usage: defence_e2e.sh CASE SCURRIMPS XPROBE ATTACKER [INPUT]
#
# ends and prompts take the INPUT to give: cyrillic, greek, altgr, media
# (keys, each under a keyboard layout that has it) or a pointer button:
# wheel_up, wheel_down, back, forward.
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
attacker=${4:?path of attacker}
input=${5:-}
case_label="$case_name${input:+ $input}"

SCREEN_WIDTH=800
SCREEN_HEIGHT=600
PASSWORD=abc
ENCODED_PASSWORD=kiC

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-defence-e2e
saver=""   # pid set by start_program
saver_window=""

write_unprotected_config() {
    printf '[ScreenSaver.Ziks]\r\nPWProtected=0\r\n' >"$SCURRIMPS_CONFIG_DIR/control.ini"
}

grabs_held() { probe grab-held; }

# The saver's window: the one viewable window of its class, or nothing.
current_saver_window() {
    local id
    for id in $(probe find-class "$SAVER_CLASS"); do
        viewable "$id" && { echo "$id"; return 0; }
    done
    return 1
}

# The screen as the locked saver shows it: one viewable window of its own
# over the whole screen, on top, holding the keyboard and pointer, and
# nothing on the screen but black and the ziks' white.
locked_now() {
    local window white other
    window=$(current_saver_window) || return 1
    [ "$(probe geometry "$window")" = "0 0 $SCREEN_WIDTH $SCREEN_HEIGHT 1 1" ] || return 1
    [ "$(probe top)" = "$window" ] || return 1
    grabs_held || return 1
    read -r white _ other < <(probe pixels) || return 1
    [ "$other" = 0 ] && [ "$white" -le $((DEFAULT_ZIKS * SPRITE_SIZE * SPRITE_SIZE)) ]
}

# wait_locked WHAT: the saver covers and holds the screen again within 10 s
# (it takes it back at its next tick; the slack is for a loaded machine).
wait_locked() {
    local i
    for ((i = 0; i < 100; i++)); do
        if locked_now; then
            saver_window=$(current_saver_window)
            return 0
        fi
        alive "$saver" || { wait "$saver"; fail "$1: the saver ended with code $?"; }
        sleep 0.1
    done
    fail "$1: the screen is not covered and held again after 10s ($(describe_screen))"
}

describe_screen() {
    local window
    window=$(current_saver_window) || { echo "no viewable saver window"; return; }
    echo "saver $window at $(probe geometry "$window"), top $(probe top)," \
        "pixels $(probe pixels), grabs held by another client: $(grabs_held && echo yes || echo no)"
}

start_saver() {
    start_program saver /s
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    wait_locked "at start"
}

prompt_shown() { [ -n "$(windows_named "$DISPLAY_NAME")" ]; }

# expect_prompt_for WHAT: the unlock prompt shows within 10 s.
expect_prompt_for() {
    wait_windows "$DISPLAY_NAME" 1 "$saver" "unlock prompt after $1"
}

# The lock still needs its password: a key brings the prompt, Escape leaves
# the saver running, and only the password ends it.
expect_password_needed() {
    xdo key a
    expect_prompt_for "a key"
    xdo key Escape
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone after Escape"
    sleep 0.5
    alive "$saver" || fail "Escape in the unlock prompt ended the saver"
    xdo key a
    expect_prompt_for "a key"
    xdo type "$PASSWORD"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "saver after the right password"
}

# start_attack NAME ARGS...: runs the attacker in the background; its pid
# in attack, its output in $work/attack.out.
start_attack() {
    "$attacker" "$@" >"$work/attack.out" 2>"$work/attack.err" &
    attack=$!
    started+=("$attack")
}

# wait_attack WORD [SECONDS]: until the attacker prints WORD (10 s unless told).
wait_attack() {
    local i tenths=$((${2:-10} * 10))
    for ((i = 0; i < tenths; i++)); do
        grep -qx "$1" "$work/attack.out" 2>/dev/null && return 0
        if ! alive "$attack"; then
            grep -qx "$1" "$work/attack.out" 2>/dev/null && return 0
            wait "$attack"
            fail "the attacker ended with code $? before '$1'"
        fi
        sleep 0.1
    done
    fail "the attacker did not print '$1' within ${2:-10}s"
}

attack() {
    start_attack "$@"
    wait_attack done
}

# --- keys and buttons without a code of their own ---------------------------

# Switches to the keyboard layout that has the input's key; the key's name
# is then in key. With no client connected the server resets itself, and the
# keymap with it: the saver is to run by then.
prepare_input() {
    key="" button=""
    case "$input" in
        cyrillic) layout ru && key=Cyrillic_ef ;;
        greek) layout gr && key=Greek_alpha ;;
        altgr) layout de && key=ISO_Level3_Shift ;;
        media) key=XF86AudioMute ;;
        wheel_up) button=4 ;;
        wheel_down) button=5 ;;
        back) button=8 ;;
        forward) button=9 ;;
        *) echo "unknown input: $input" >&2; exit 2 ;;
    esac
    prepare_key
}

# The key named in key is on the keyboard itself: xdotool need not lend it
# a keycode.
prepare_key() {
    [ -z "$key" ] && return 0
    local i
    for ((i = 0; i < 50; i++)); do
        timeout 10 xmodmap -pke | grep -qw "$key" && return 0
        sleep 0.1
    done
    fail "no key gives $key in this layout"
}

# layout ARGS...: setxkbmap ARGS..., a layout or an option of the keymap.
layout() {
    command -v setxkbmap >/dev/null || fail "setxkbmap is missing: run tools/setup.sh"
    timeout 10 setxkbmap "$@" || fail "setxkbmap $* failed"
}

give_input() {
    if [ -n "$key" ]; then
        xdo key "$key"
    else
        xdo click "$button"
    fi
}

# e2e: for each input: cyrillic greek altgr media wheel_up wheel_down back forward
case_ends() {
    start_display
    write_unprotected_config
    start_saver
    prepare_input
    give_input
    wait_exit "$saver" 10
    expect_code 0 $? "unprotected saver after $case_label"
}

# e2e: for each input: cyrillic greek altgr media wheel_up wheel_down back forward
case_prompts() {
    start_display
    write_locked_config
    start_saver
    prepare_input
    give_input
    expect_prompt_for "$case_label"
    alive "$saver" || fail "the protected saver ended without its password"
}

# --- another client against the saver window --------------------------------

case_unmap_grab() {
    start_display
    write_locked_config
    start_saver
    # held longer than any fixed number of retries would last
    start_attack unmap-grab "$saver_window" 3
    wait_attack grabbed
    wait_attack released
    wait_locked "after the attacker's grabs"
    expect_password_needed
}

# A keymap may bind the server's own grab-breaking action to a key.
case_server_ungrab_key() {
    start_display
    write_locked_config
    start_saver
    layout -option grab:break_actions
    key=XF86Ungrab
    prepare_key
    xdo key XF86Ungrab
    # the key itself is a key press, which opens the prompt
    expect_prompt_for "the ungrab key"
    local i
    for ((i = 0; i < 100; i++)); do
        grabs_held && break
        sleep 0.1
    done
    grabs_held || fail "the grabs are not taken again after the server broke them"
    xdo key Escape
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone after Escape"
    wait_locked "after the server broke the grabs"
    expect_password_needed
}

# The other grab-breaking action ends the connection of the client that
# holds the grabs, the holder's: it covers and holds the screen again on a
# new one, and the password is still needed.
case_server_clear_grab_key() {
    start_display
    write_locked_config
    start_saver
    layout -option grab:break_actions
    key=XF86ClearGrab
    prepare_key
    xdo key XF86ClearGrab
    local i
    for ((i = 0; i < 100; i++)); do
        grep -q "closed the lock's connection" "$work/saver.err" && break
        alive "$saver" || { wait "$saver"; fail "XF86ClearGrab ended the lock with code $?"; }
        sleep 0.1
    done
    grep -q "closed the lock's connection" "$work/saver.err" ||
        fail "XF86ClearGrab did not end the holder's connection: is the action bound?"
    # the press may have reached the module before the connection went
    sleep 1
    if prompt_shown; then
        xdo key Escape
        wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone after Escape"
    fi
    wait_locked "after the server killed the client holding the grabs"
    expect_password_needed
}

case_prompt_hidden_without_grabs() {
    start_display
    write_locked_config
    start_saver
    xdo key a
    expect_prompt_for "a key"
    start_attack unmap-grab "$saver_window" 3
    wait_attack grabbed
    # what is typed now goes to the attacker: no prompt may ask for it
    local i
    for ((i = 0; i < 10; i++)); do
        prompt_shown && fail "the unlock prompt shows while another client holds the input"
        sleep 0.1
    done
    wait_attack released
    expect_prompt_for "the grabs came back"
    xdo type "$PASSWORD"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "saver after the right password"
}

case_destroy_protected() {
    start_display
    write_locked_config
    start_saver
    local old=$saver_window
    attack destroy "$old"
    wait_locked "after the window was destroyed"
    [ "$saver_window" != "$old" ] || fail "the destroyed window is still there"
    expect_password_needed
}

case_destroy_unprotected() {
    start_display
    write_unprotected_config
    start_saver
    attack destroy "$saver_window"
    wait_exit "$saver" 10
    expect_code 0 $? "unprotected saver whose window was destroyed"
}

case_reparent() {
    start_display
    write_locked_config
    start_saver
    # the attacker's window, and ours inside it, live on meanwhile
    start_attack reparent "$saver_window" 30
    wait_attack done
    wait_locked "after the window was reparented"
    expect_password_needed
}

case_resize() {
    start_display
    write_locked_config
    start_saver
    attack resize "$saver_window"
    wait_locked "after the window was resized"
    expect_password_needed
}

case_shape() {
    start_display
    write_locked_config
    start_saver
    attack shape "$saver_window"
    wait_locked "after the window was shaped"
    expect_password_needed
}

case_child() {
    start_display
    write_locked_config
    start_saver
    # the red child stays, and raises itself once more
    start_attack child "$saver_window" 30
    wait_attack done
    wait_locked "with a foreign child window inside the saver"
    wait_attack raised
    wait_locked "with the foreign child window raised"
    sleep 0.5
    locked_now || fail "the foreign child window shows again ($(describe_screen))"
    expect_password_needed
}

# wait_red_gone WHAT: none of the attacker's red shows within 10 s.
wait_red_gone() {
    local i red
    for ((i = 0; i < 100; i++)); do
        red=$(probe colour FF0000) || fail "cannot read the screen"
        [ "$red" = 0 ] && return 0
        sleep 0.1
    done
    fail "$1: $red red pixels of the foreign window still show after 10s"
}

case_child_in_prompt() {
    start_display
    write_locked_config
    start_saver
    xdo key a
    expect_prompt_for "a key"
    start_attack child "$(windows_named "$DISPLAY_NAME")" 30
    wait_attack done
    wait_red_gone "with a foreign child window inside the prompt"
    wait_attack raised
    wait_red_gone "with the foreign child window raised"
    xdo type "$PASSWORD"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "saver after the right password"
}

case_synthetic_keys() {
    start_display
    write_locked_config
    start_saver
    # a key to open the prompt, then the password and Return
    attack send-keys "$saver_window" "x$PASSWORD"
    sleep 0.5
    alive "$saver" || { wait "$saver"; fail "sent keys ended the saver with code $?"; }
    prompt_shown && fail "sent keys opened the unlock prompt"
    wait_locked "after the sent keys"
    expect_password_needed
}

# Another client hides the prompt (or the wrong-password notice): it shows
# again, and the password still opens the lock.
# e2e: for each input: prompt notice
case_dialog_unmapped() {
    start_display
    write_locked_config
    start_saver
    xdo key a
    expect_prompt_for "a key"
    local count=1
    if [ "$input" = notice ]; then
        xdo type xyz
        xdo key Return
        count=2
        wait_windows "$DISPLAY_NAME" 2 "$saver" "the wrong-password notice"
    fi
    local dialog
    for dialog in $(windows_named "$DISPLAY_NAME"); do attack unmap "$dialog"; done
    wait_windows "$DISPLAY_NAME" "$count" "$saver" "the $input shown again after it was unmapped"
    if [ "$input" = notice ]; then
        sleep 1.2  # the wait after a wrong password
        xdo key Return
        wait_windows "$DISPLAY_NAME" 0 "$saver" "the notice and its prompt gone"
        xdo key a
        expect_prompt_for "a key after the notice"
    fi
    xdo type "$PASSWORD"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "saver after the right password"
}

# Another client moves the prompt into a hidden window of its own, or onto
# the root: it goes back into the saver and shows there, and the password
# still opens the lock.
# e2e: for each input: hidden root
case_prompt_reparented() {
    start_display
    write_locked_config
    start_saver
    xdo key a
    expect_prompt_for "a key"
    local prompt
    prompt=$(windows_named "$DISPLAY_NAME")
    case $input in
    hidden) start_attack reparent "$prompt" 30 ;;
    root) start_attack reparent-root "$prompt" ;;
    esac
    wait_attack done
    poll_until 10 "the prompt is not back in the saver window" prompt_inside_saver "$prompt"
    wait_windows "$DISPLAY_NAME" 1 "$saver" "the prompt shown again after it was moved out"
    xdo type "$PASSWORD"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "saver after the right password"
}

prompt_inside_saver() {
    [ "$(timeout 10 xwininfo -tree -id "$1" | awk '/Parent window id/ {print $4}')" = "$saver_window" ]
}

case_prompt_destroyed() {
    start_display
    write_locked_config
    start_saver
    xdo key a
    expect_prompt_for "a key"
    attack destroy "$(windows_named "$DISPLAY_NAME")"
    wait_windows "$DISPLAY_NAME" 0 "$saver" "prompt gone once its window is destroyed"
    wait_locked "after the prompt's window was destroyed"
    expect_password_needed
}

# open_files PID: how many descriptors of PID are not sockets.
open_files() { find "/proc/$1/fd" -mindepth 1 ! -lname 'socket:*' | wc -l; }

# Any client may have the server close another's connection (xkill does),
# the holder's with the saver window and the grabs, or the module's with
# the prompt. Each time the screen is covered and held again at once, and
# the holder keeps no more files open than before (its sockets come and go
# with its modules); the lock goes on, and only the password ends it. How long the screen showed is printed, not judged.
# e2e: for each input: saver prompt
case_kill_client() {
    start_display
    write_locked_config
    start_saver
    local target i files
    files=$(open_files "$saver")
    for ((i = 1; i <= 3; i++)); do
        target=$saver_window
        if [ "$input" = prompt ]; then
            xdo key a
            expect_prompt_for "a key"
            target=$(windows_named "$DISPLAY_NAME")
        fi
        start_attack kill-client "$target"
        wait_attack done
        echo "the $input's client killed ($i): $(grep covered "$work/attack.out")"
        wait_locked "after the $input's client was killed ($i)"
        prompt_shown && fail "a prompt shows after the $input's client was killed ($i)"
    done
    [ "$(open_files "$saver")" = "$files" ] ||
        fail "the holder had $files files open, and $(open_files "$saver") after 3 kills"
    expect_password_needed
}

# write_authority FILE: an X authority file whose one cookie lets a client
# into any display (family and display number wild), for the server as for
# the clients.
write_authority() {
    {
        printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
        head -c 16 /dev/urandom
    } >"$1"
    chmod 600 "$1"
}

# The lock's X authority file emptied before another client has the server
# close the holder's connection: the holder and the modules it starts then
# connect with the authority that the lock began with.
case_kill_client_authority_emptied() {
    write_authority "$work/xauthority"
    export XAUTHORITY=$work/xauthority
    XVFB_OPTIONS=(-auth "$work/xauthority")
    start_display
    probe screen >/dev/null || fail "a client with the cookie cannot connect"
    XAUTHORITY=/nonexistent probe screen >/dev/null 2>&1 && fail "the server lets clients in without a cookie"
    write_locked_config
    cp "$work/xauthority" "$work/lock.xauthority"
    XAUTHORITY=$work/lock.xauthority start_saver
    : >"$work/lock.xauthority"
    attack kill-client "$saver_window"
    wait_locked "after the holder's client was killed, its authority file emptied"
    expect_password_needed
}

# swarm COUNT: another client keeps COUNT windows inside the saver moving;
# a key still brings the prompt. The time from the key to the prompt's
# window being mapped is printed, not judged: on a loaded machine it is the
# load that sets it. What fails is a saver that never
# answers the key. A second client of ours watches for the prompt, since
# walking the window tree would itself take seconds on a server this busy.
case_swarm() {
    local count=${input:-2000} start elapsed_ms i
    start_display
    write_locked_config
    start_saver
    start_attack swarm "$saver_window" "$count" 60
    # Making the windows is slow on a loaded machine; only the key is timed.
    wait_attack done 60
    sleep 2
    "$attacker" watch-map "$saver_window" "$DISPLAY_NAME" 30 >"$work/watch.out" 2>&1 &
    started+=($!)
    for ((i = 0; i < 100; i++)); do
        grep -qx watching "$work/watch.out" && break
        sleep 0.1
    done
    grep -qx watching "$work/watch.out" || fail "the watcher did not start"
    start=$(date +%s%N)
    xdo key a
    for ((i = 0; i < 3000; i++)); do
        grep -qx mapped "$work/watch.out" && break
        sleep 0.01
    done
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    grep -qx mapped "$work/watch.out" || fail "no prompt within 30s under $count moving windows"
    echo "prompt after ${elapsed_ms} ms under $count moving windows"
    kill "$attack" 2>/dev/null
    wait_windows "$DISPLAY_NAME" 1 "$saver" "unlock prompt once the windows are gone"
    xdo type "$PASSWORD"
    xdo key Return
    # The server and the saver may still be busy with the windows' ends.
    wait_exit "$saver" 40
    expect_code 0 $? "saver after the right password"
}

# Another client destroys the saver window again and again: each time the
# drawing in flight fails before the saver hears of it. Those errors are
# told once a second per kind, with a count, not each again.
case_destroy_each() {
    local count=300 i bytes
    start_display
    write_locked_config
    start_saver
    start_attack destroy-each "$saver_window" "$count"
    for ((i = 0; i < 1200; i++)); do
        grep -qx done "$work/attack.out" 2>/dev/null && break
        alive "$attack" || break
        sleep 0.1
    done
    grep -qx done "$work/attack.out" || fail "the attacker did not destroy $count windows within 120s"
    wait_locked "after $count windows were destroyed"
    sleep 1.5  # what was held back is told once its second is over
    bytes=$(wc -c <"$work/saver.err")
    echo "stderr after $count destroyed windows: $bytes bytes"
    [ "$bytes" -lt $((count * 100)) ] ||
        fail "$count destroyed windows wrote $bytes bytes to stderr: $(head -c 600 "$work/saver.err")"
    grep -q 'more of this kind' "$work/saver.err" ||
        fail "no count of the errors held back: $(head -c 600 "$work/saver.err")"
    # The holder may still be starting modules after the storm, each after a
    # longer pause: the key is pressed once it has been quiet for 3 s.
    wait_quiet "$work/saver.err" 3 60
    expect_password_needed
}

# wait_quiet FILE SECONDS LIMIT: until FILE has not grown for SECONDS, at
# most LIMIT seconds.
wait_quiet() {
    local file=$1 quiet=$2 limit=$3 size last waited=0 still=0
    last=$(wc -c <"$file")
    while ((still < quiet * 10 && waited < limit * 10)); do
        sleep 0.1
        waited=$((waited + 1))
        size=$(wc -c <"$file")
        if [ "$size" = "$last" ]; then still=$((still + 1)); else still=0; last=$size; fi
    done
}

run_case
