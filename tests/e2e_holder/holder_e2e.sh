#!/usr/bin/env bash
# End-to-end tests of the holder of a lock: the process that was started
# keeps the screen covered and the input held while the module's process
# beside it crashes, is killed or stops, and starts it again; the password
# still opens it, and the wait after a wrong one is not cut short.
#
# A case that cannot run here ends with 77 (skipped).
#
# usage: holder_e2e.sh CASE SCURRIMPS XPROBE ATTACKER THIEF INTRUDER [SIGNAL.STATE]
#   crash: SIGNAL (SEGV, ABRT, KILL) sent to the module while STATE
#   (colony, prompt, typed, notice)
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
attacker=${4:?path of attacker}
thief=${5:?path of thief}
intruder=${6:?path of intruder}
signal_and_state=${7:-}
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

# The module's process: the holder's newest child (one it ended may still be going).
module_of() { pgrep -n -P "$saver"; }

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

# Three wrong passwords ask for a wait of 4 s; a crash while the notice shows
# does not shorten it, nor leave the screen blank for the rest of it: the
# key after the crash brings the notice back, which no key closes before
# the wait has passed, and the right password works after it.
case_throttle_survives_crash() {
    start_lock
    local attempt
    for attempt in first second third; do
        open_prompt "$attempt attempt"
        xdo type xyz
        xdo key Return
        wait_prompts 2 "the $attempt notice"
        [ "$attempt" = third ] && break
        sleep "$([ "$attempt" = first ] && echo 1.2 || echo 2.2)"
        xdo key Return
        wait_prompts 0 "the $attempt notice going"
    done
    kill -SEGV "$module"
    module=$(wait_module "$module")
    xdo key a
    wait_prompts 1 "the notice after the module started again in the wait"
    xdo key Return
    sleep 0.5
    [ "$(prompt_count)" = 1 ] || fail "Return in the wait did not leave the notice alone on the screen"
    sleep 3.5
    xdo key Return
    wait_prompts 0 "the notice going after the wait"
    open_prompt "after the wait"
    expect_unlocks_with "$PASSWORD" "the right password after the wait"
}

# freeze PID DIR: PID frozen in the cgroup freezer, in a group of its own
# named DIR (cgroup v2's cgroup.freeze, else v1's freezer); 77, the case
# skipped, where this process may not freeze.
freeze() {
    local pid=$1 group
    if [ -w /sys/fs/cgroup/cgroup.subtree_control ] && grep -qw freezer /sys/fs/cgroup/cgroup.controllers 2>/dev/null ||
        [ -e /sys/fs/cgroup/cgroup.freeze ]; then
        group=/sys/fs/cgroup/$2
        mkdir "$group" && echo "$pid" >"$group/cgroup.procs" && echo 1 >"$group/cgroup.freeze" && frozen_group=$group &&
            return 0
    elif [ -w /sys/fs/cgroup/freezer ]; then
        group=/sys/fs/cgroup/freezer/$2
        mkdir "$group" && echo "$pid" >"$group/cgroup.procs" && echo FROZEN >"$group/freezer.state" &&
            frozen_group=$group && return 0
    fi
    echo "SKIP: no cgroup freezer that this user may use"
    exit 77
}

# Thaws the group and removes it once its processes are gone.
thaw() {
    [ -n "${frozen_group:-}" ] || return 0
    echo THAWED >"$frozen_group/freezer.state" 2>/dev/null || echo 0 >"$frozen_group/cgroup.freeze" 2>/dev/null
    local i
    for ((i = 0; i < 50; i++)); do
        rmdir "$frozen_group" 2>/dev/null && break
        sleep 0.1
    done
    frozen_group=""
}

fail_details() {
    thaw
    print_logs
}

# A module that hangs while it runs (frozen: neither ended nor stopped, so
# nothing but its silence tells) leaves the key unread: the holder takes
# another 3 s after the key, not before, whatever it waits for meanwhile, and
# the key brings the prompt. The holder itself never waits for the hung one.
case_hung_module_replaced() {
    start_lock
    sleep 5.5  # past the module's start-up grace
    freeze "$module" "scurrimps-e2e-$$"
    local pressed now replaced=""
    pressed=$(date +%s%N)
    xdo key a
    while [ -z "$replaced" ]; do
        now=$(date +%s%N)
        [ $(((now - pressed) / 1000000)) -lt 10000 ] || fail "the hung module was not replaced within 10 s"
        pid=$(module_of)
        [ -n "$pid" ] && [ "$pid" != "$module" ] && replaced=$pid
        sleep 0.05
    done
    local waited=$(((now - pressed) / 1000000))
    echo "replaced $waited ms after the key"
    [ "$waited" -ge 2900 ] || fail "the module was replaced $waited ms after the key, before its answer time"
    [ "$waited" -le 6000 ] || fail "the hung module was replaced only $waited ms after the key"
    probe grab-held || fail "the grabs are gone with the hung module"
    wait_prompts 1 "the key that found the module hung"
    thaw
    expect_unlocks_with "$PASSWORD" "the right password after a hung module"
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

# --- the moments between the lock's connections, a full server, more devices

saver_window_now() { probe find-class "$SAVER_CLASS" | head -n 1; }

# The grab notice: the holder's dark red box with its words, over the black;
# no other colour than black and white shows while the lock is whole.
notice_shown() {
    local white other
    read -r white _ other < <(probe pixels) || return 1
    [ "$other" -gt 1000 ]
}

# wait_intruder WORD SECONDS: the intruder in the background prints WORD.
wait_intruder() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        grep -qx "$1" "$work/intruder.out" 2>/dev/null && return 0
        grep -qx missed "$work/intruder.out" 2>/dev/null && fail "the intruder missed its moment"
        sleep 0.1
    done
    fail "the intruder did not print '$1' within $2 s: $(cat "$work/intruder.out" "$work/intruder.err" 2>/dev/null)"
}

# Another client has the server close the holder's connection and takes both
# grabs before the holder is back. While it holds them the screen says so
# instead of looking locked: the keys typed now are that client's, and no
# prompt asks for the password. Once they are free the lock has them again,
# the words go, and only the password ends it. The holder's spare connection
# takes the grabs within a moment of the kill, so the holder is stopped
# meanwhile, for the intruder to be sure of its moment.
case_grab_in_reconnect_gap() {
    start_lock
    kill -STOP "$saver"
    "$intruder" kill-grab "$(saver_window_now)" 4 >"$work/intruder.out" 2>"$work/intruder.err" &
    started+=($!)
    wait_intruder grabbed 10
    kill -CONT "$saver"
    poll_until 2 "no notice that another program holds the keyboard" notice_shown
    shot notice
    local i
    for ((i = 0; i < 10; i++)); do
        notice_shown || fail "the notice went while the intruder held the keyboard ($(probe pixels))"
        prompt_shown && fail "a prompt shows while the intruder holds the keyboard"
        [ "$i" = 3 ] && xdo type abc
        sleep 0.2
    done
    wait_intruder released 10
    grep -qx "keys [1-9][0-9]*" "$work/intruder.out" ||
        fail "the typed keys did not reach the intruder: is the gap tested? $(cat "$work/intruder.out")"
    poll_until 3 "the lock holds the input again" probe grab-held
    poll_until 3 "the notice is still shown with the grabs back" eval '! notice_shown'
    alive "$saver" || fail "the holder ended (code $(wait "$saver"; echo $?))"
    open_prompt "after the grabs came back"
    expect_unlocks_with "$PASSWORD" "the right password after the gap"
}

# Every client slot of the server taken, the holder's connection closed, and
# each slot that comes free taken again: the holder's spare connection keeps
# the screen covered and the input held, and the lock opens with its password
# once the slots are free again.
case_full_server() {
    XVFB_OPTIONS=(-maxclients 64)
    start_lock
    "$intruder" crowd "$(saver_window_now)" 8 >"$work/intruder.out" 2>"$work/intruder.err" &
    started+=($!)
    wait_intruder done 40
    local clients grabs green looks
    read -r _ clients _ grabs _ green _ looks < <(grep '^clients' "$work/intruder.out") ||
        fail "no result from the intruder: $(cat "$work/intruder.out")"
    echo "the intruder held $clients connections: $(cat "$work/intruder.out" | tr "\n" " ")"
    [ "$clients" -ge 50 ] || fail "the intruder filled only $clients client slots"
    [ "$grabs" = 0 ] || fail "the intruder won $grabs grabs with the server full"
    [ "$green" = 0 ] || fail "the desktop showed in $green of $looks looks with the server full"
    [ "$looks" -ge 10 ] || fail "only $looks looks at the screen"
    alive "$saver" || fail "the holder ended (code $(wait "$saver"; echo $?))"
    # the holder connects again within its longest pause, and starts a module
    module=$(wait_module "$module")
    open_prompt "once the slots are free"
    expect_unlocks_with "$PASSWORD" "the right password once the slots are free"
}

# A second pair of master devices, made before the lock and while it holds
# the screen: neither pair lets another client grab it or type into a window
# focused for it. The same attack after the lock is over wins, so the test
# sees what it looks for.
case_second_master() {
    command -v xinput >/dev/null || fail "xinput is missing: run tools/setup.sh --tests"
    start_display
    timeout 10 xinput create-master early || fail "xinput cannot make a master pair"
    write_locked_config
    start_program saver /s
    wait_held "the saver"
    module=$(wait_module)
    timeout 10 xinput create-master late || fail "xinput cannot make a master pair during the lock"
    local pair grabs keys
    for pair in early late; do
        read -r _ grabs _ keys < <(timeout 20 "$intruder" second-master "$pair" 2) ||
            fail "the intruder could not use the pair $pair"
        [ "$grabs" = 0 ] || fail "the master pair $pair let another client take $grabs grabs"
        [ "$keys" = 0 ] || fail "$keys keys reached a window focused for the master pair $pair"
    done
    open_prompt "with two more master pairs"
    expect_unlocks_with "$PASSWORD" "the right password"
    read -r _ grabs _ keys < <(timeout 20 "$intruder" second-master late 1)
    [ "$grabs" -gt 0 ] && [ "$keys" -gt 0 ] ||
        fail "without the lock the intruder won $grabs grabs and $keys keys: the test sees nothing"
}

# The X server dies under the lock and another starts on its display number
# (a session started anew): the old lock never covers the new server's
# screen; it says its own server is gone and ends with 3. Once while the
# holder runs, once with it stopped until the new server is up, so that it
# finds one that answers.
# e2e: for each input: running stopped
case_new_server_not_locked() {
    local number xvfb code
    start_display
    xvfb=${started[-1]}
    number=${DISPLAY#:}
    write_locked_config
    start_program saver /s
    wait_held "the saver"
    [ "$signal_and_state" = stopped ] && kill -STOP "$saver"
    kill -KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    Xvfb ":$number" -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -nolisten tcp -wr -noreset \
        2>"$work/xvfb2.log" &
    started+=($!)
    wait_display_accepts
    [ "$signal_and_state" = stopped ] && kill -CONT "$saver"
    wait_exit "$saver" 15
    code=$?
    expect_code 3 "$code" "the lock whose server died"
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "the old lock covered the new server's screen"
    probe can-grab || fail "the keyboard and pointer of the new server are held"
}

run_case
