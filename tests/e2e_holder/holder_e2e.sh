#!/usr/bin/env bash
# End-to-end tests of the holder of a lock: the process that was started
# keeps the screen covered and the input held while the module's process
# beside it crashes, is killed or stops, and starts it again; the password
# still opens it, and the wait after a wrong one is not cut short.
#
# usage: holder_e2e.sh CASE SCURRIMPS XPROBE ATTACKER THIEF [SIGNAL.STATE]
#   crash: SIGNAL (SEGV, ABRT, KILL) sent to the module while STATE
#   (colony, prompt, typed, notice)
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
attacker=${4:?path of attacker}
thief=${5:?path of thief}
signal_and_state=${6:-}
signal_name=${signal_and_state%%.*}
state=${signal_and_state#*.}
case_label="$case_name${signal_name:+ $signal_name $state}"

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
PASSWORD=abc
ENCODED_PASSWORD=kiC   # abc as control.ini stores it

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-holder-e2e
saver=""
ini=$SCURRIMPS_CONFIG_DIR/control.ini

# The module's process: the holder's one child.
module_of() { pgrep -P "$saver" | head -n 1; }

# wait_module [OLD]: a module process other than OLD runs and has drawn.
wait_module() {
    local old=${1:-} i pid
    for ((i = 0; i < 100; i++)); do
        pid=$(module_of)
        if [ -n "$pid" ] && [ "$pid" != "$old" ]; then
            echo "$pid"
            return 0
        fi
        alive "$saver" || fail "the holder ended (code $(wait "$saver"; echo $?))"
        sleep 0.1
    done
    fail "no new module process after 10s (old one: ${old:-none})"
}

prompt_count() { windows_named "$DISPLAY_NAME" | wc -l; }
prompt_shown() { [ "$(prompt_count)" -gt 0 ]; }

wait_prompts() {
    local count=$1 what=$2 i
    for ((i = 0; i < 100; i++)); do
        [ "$(prompt_count)" = "$count" ] && return 0
        alive "$saver" || fail "$what: the holder ended (code $(wait "$saver"; echo $?))"
        sleep 0.1
    done
    fail "$what: $(prompt_count) dialogs shown instead of $count"
}

open_prompt() {
    alive "$saver" || fail "$1: the saver ended (code $(wait "$saver"; echo $?))"
    xdo key a
    wait_prompts 1 "$1"
}

expect_unlocks_with() {
    xdo type "$1"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "$2"
}

start_lock() {
    start_display
    write_locked_config
    start_program saver /s
    wait_held "the saver"
    module=$(wait_module)
}

# The state the module is in when it is hit.
reach_state() {
    case $1 in
    colony) wait_ziks shown || fail "no zik shows" ;;
    prompt) open_prompt "the prompt" ;;
    typed) open_prompt "the prompt"; xdo type ab ;;
    notice)
        open_prompt "the prompt"
        xdo type xyz
        xdo key Return
        wait_prompts 2 "the wrong-password notice" ;;
    *) fail "unknown state $1" ;;
    esac
}

# watch_during SECONDS: the attacker watches in the background; its result
# is checked by watch_result.
watch_during() {
    local window
    window=$(probe find-class "$SAVER_CLASS" | head -n 1)
    "$attacker" watch "$window" "$1" >"$work/watch.out" 2>&1 &
    watcher=$!
    sleep 0.3  # its green window is up, under the saver
}

watch_result() {
    wait "$watcher" || fail "the watcher failed: $(cat "$work/watch.out")"
    local grabs green looks
    read -r _ grabs _ green _ looks <"$work/watch.out" || fail "no watch result: $(cat "$work/watch.out")"
    [ "$grabs" = 0 ] || fail "$1: another client won $grabs grabs"
    [ "$green" = 0 ] || fail "$1: the window under the saver showed in $green of $looks looks"
    [ "$looks" -ge 10 ] || fail "$1: only $looks looks at the screen"
}

# The module hit with a signal in a given state: never a grab for another
# client, never the desktop, the lock back with a prompt on the next key, and
# the right password still ends it with 0.
# e2e: for each input: SEGV.colony SEGV.prompt SEGV.typed SEGV.notice ABRT.colony ABRT.prompt ABRT.typed ABRT.notice KILL.colony KILL.prompt KILL.typed KILL.notice
case_crash() {
    start_lock
    reach_state "$state"
    watch_during 3
    kill -s "$signal_name" "$module" || fail "cannot signal the module"
    local replaced
    replaced=$(wait_module "$module")
    probe grab-held || fail "the grabs are gone after the module's $signal_name"
    watch_result "the module's $signal_name while $state"
    [ "$(prompt_count)" = 0 ] || fail "a dialog of the old module is still shown"
    alive "$replaced" || fail "the new module ended"
    open_prompt "after the module's $signal_name"
    expect_unlocks_with "$PASSWORD" "the right password after the module's $signal_name"
}

# A module that stops is taken for one that has crashed.
case_stopped_module_replaced() {
    start_lock
    open_prompt "the prompt"
    watch_during 3
    kill -STOP "$module"
    local replaced
    replaced=$(wait_module "$module")
    watch_result "the module stopped"
    open_prompt "after the stop"
    expect_unlocks_with "$PASSWORD" "the right password after the module was stopped"
}

# Two wrong passwords ask for a wait of 2 s; a crash right after them does
# not shorten it: the new module shows the notice again on a key, as the old
# one would have, opens no prompt before the wait has passed, and the right
# password works after it.
case_throttle_survives_crash() {
    start_lock
    open_prompt "first attempt"
    xdo type xyz
    xdo key Return
    wait_prompts 2 "the first notice"
    sleep 1.2
    xdo key Return
    wait_prompts 0 "the first notice going"
    open_prompt "second attempt"
    xdo type xyz
    xdo key Return
    wait_prompts 2 "the second notice"
    kill -SEGV "$module"
    module=$(wait_module "$module")
    sleep 0.3
    # the key brings the notice back for the rest of the wait, not the prompt
    # and not nothing: after the wait, Return takes it away (on a prompt it
    # would be one more wrong password, and its notice)
    xdo key a
    wait_prompts 1 "a key in the wait after the module started again"
    sleep 2
    xdo key Return
    wait_prompts 0 "the notice after the wait"
    open_prompt "after the wait"
    expect_unlocks_with "$PASSWORD" "the right password after the wait"
}

# The screen is held before the module is ready; a key pressed as soon as
# the grabs are held waits for the module and opens the prompt.
case_key_during_start_opens_prompt() {
    start_display
    write_locked_config
    start_program saver /s
    local i
    for ((i = 0; i < 500; i++)); do
        probe grab-held && break
        sleep 0.01
    done
    xdo key a
    wait_prompts 1 "a key pressed while the module was starting"
    expect_unlocks_with "$PASSWORD" "the right password"
}

# The holder loads no text library (Xft is opened when text is first drawn);
# the module does.
case_holder_loads_no_text() {
    start_lock
    open_prompt "the prompt"
    if grep -Eq 'libXft' "/proc/$saver/maps"; then
        fail "the holder has loaded Xft: $(grep -Eo 'libXft[^ ]*' "/proc/$saver/maps" | sort -u | tr '\n' ' ')"
    fi
    grep -q libXft "/proc/$module/maps" || fail "the module shows a prompt without Xft: is this the module?"
    xdo key Escape
    wait_prompts 0 "Escape"
    open_prompt "again"
    expect_unlocks_with "$PASSWORD" "the right password"
}

# A module that fails at once is started again after a growing pause, and
# the screen stays locked meanwhile.
case_failing_module_throttled() {
    start_lock
    local i starts=0 pid last=""
    for ((i = 0; i < 30; i++)); do
        pid=$(module_of)
        if [ -n "$pid" ] && [ "$pid" != "$last" ]; then
            kill -KILL "$pid" 2>/dev/null && starts=$((starts + 1))
            last=$pid
        fi
        sleep 0.1
    done
    # killed as soon as seen for 3 s: with pauses of 0, 0, 0.1, 0.2, 0.4,
    # 0.8 s... there are a handful of starts, never hundreds
    [ "$starts" -ge 3 ] || fail "only $starts starts of the module in 3 s"
    [ "$starts" -le 12 ] || fail "$starts starts of the module in 3 s: no pause between them"
    probe grab-held || fail "the grabs are gone while the module keeps failing"
    module=$(wait_module "$last")
    sleep 3
    open_prompt "after the failures"
    expect_unlocks_with "$PASSWORD" "the right password after the failures"
}

# Another process of the same user tries to take each module's descriptors
# (its channel to the holder among them) and crashes it for the next one:
# a module is closed to it from its start, the lock stays, and only the
# password ends it.
case_module_closed_to_the_user() {
    local taken
    start_display
    write_locked_config
    start_saver_as_test_user /s
    wait_held "the saver"
    module=$(wait_module)
    as_test_user "$thief" "$saver" 5 >"$work/thief.out" 2>&1 || fail "the thief failed: $(cat "$work/thief.out")"
    alive "$saver" || fail "the lock ended (code $(wait "$saver"; echo $?)) with the thief: $(cat "$work/thief.out")"
    read -r _ modules _ taken < <(tail -n 1 "$work/thief.out")
    echo "the thief tried $modules modules"
    [ "$taken" = 0 ] || fail "the thief took $taken descriptors of the modules: $(cat "$work/thief.out")"
    [ "$modules" -ge 3 ] || fail "the thief found only $modules modules to try"
    probe grab-held || fail "the grabs are gone after the thief"
    module=$(wait_module)
    sleep 3  # the pause after the crashes
    open_prompt "after the thief"
    expect_unlocks_with "$PASSWORD" "the right password after the thief"
}

run_case
