#!/usr/bin/env bash
# End-to-end tests of the lock itself: a password-protected saver on an X
# server of its own (Xvfb) that nothing but the password opens, whatever
# happens to its settings file, its memory, its signals and its start-up.
#
# usage: lock_e2e.sh CASE SCURRIMPS XPROBE XBELLS
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
xbells=${4:?path of xbells}

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
PASSWORD=abc
ENCODED_PASSWORD=kiC   # abc as control.ini stores it

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-lock-e2e
saver=""   # pids set by start_program
config=""
ini=$SCURRIMPS_CONFIG_DIR/control.ini

start_locked_saver() {
    start_program saver /s
    wait_held "the saver"
}

prompt_shown() { [ -n "$(windows_named "$DISPLAY_NAME")" ]; }

# wait_no_prompt WHAT: neither prompt nor notice shown within 10 s.
wait_no_prompt() {
    local i
    for ((i = 0; i < 100; i++)); do
        prompt_shown || return 0
        sleep 0.1
    done
    fail "$1"
}

# A key opens the unlock prompt of a saver that is still locked.
open_prompt() {
    alive "$saver" || fail "$1: the saver ended (code $(wait "$saver"; echo $?))"
    xdo key a
    local i
    for ((i = 0; i < 100; i++)); do
        prompt_shown && return 0
        alive "$saver" || fail "$1: a key ended the saver (code $(wait "$saver"; echo $?))"
        sleep 0.1
    done
    fail "$1: no unlock prompt after a key"
}

# expect_unlocks_with TEXT WHAT: the prompt open, TEXT and Enter end the saver with 0.
expect_unlocks_with() {
    xdo type "$1"
    xdo key Return
    wait_exit "$saver" 10
    expect_code 0 $? "$2"
}

# --- control.ini that cannot be read while locked --------------------------

# Once the saver is locked, control.ini is taken away in one of several ways;
# the protection and the password it read at start stand.
config_lost() {
    local how=$1
    case $how in
    deleted) rm -f "$ini" ;;
    directory) rm -f "$ini" && mkdir "$ini" ;;
    fifo) rm -f "$ini" && mkfifo "$ini" ;;
    unreadable) chmod 000 "$ini" ;;
    too_large)
        # the flag, cleared, only past the size that is read
        { head -c $((1100 * 1024)) /dev/zero | tr '\0' ';'
          printf '\r\n[ScreenSaver.Ziks]\r\nPWProtected=0\r\n'; } >"$ini.new" && mv "$ini.new" "$ini" ;;
    *) fail "unknown way to lose control.ini: $how" ;;
    esac
}

config_lost_case() {
    local how=$1
    start_display
    write_locked_config
    # an ordinary user, for whom chmod 000 means unreadable
    start_saver_as_test_user /s
    wait_held "the saver"
    config_lost "$how"
    open_prompt "control.ini $how"
    expect_unlocks_with "$PASSWORD" "the password read at start, control.ini $how"
}

case_config_deleted_stays_locked() { config_lost_case deleted; }
case_config_made_directory_stays_locked() { config_lost_case directory; }
case_config_made_fifo_stays_locked() { config_lost_case fifo; }
case_config_unreadable_stays_locked() { config_lost_case unreadable; }
case_config_too_large_stays_locked() { config_lost_case too_large; }

# --- control.ini that cannot be read at start ------------------------------

# expect_refused WHAT PATTERN COMMAND...: COMMAND, a saver, ends at once with
# code 2, one line on stderr that PATTERN matches, and no saver window.
expect_refused() {
    local what=$1 pattern=$2 code=0
    shift 2
    timeout 10 "$@" >"$work/refused.out" 2>"$work/refused.err" || code=$?
    expect_code 2 "$code" "a saver with $what"
    expect_one_line "$work/refused.err"
    grep -q "$pattern" "$work/refused.err" || fail "$what: unexpected message: $(cat "$work/refused.err")"
    [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "a saver window shows with $what"
}

# A saver that cannot tell whether it is to lock does not pretend to.
case_config_unreadable_at_start_refuses() {
    start_display
    local how user
    for how in directory fifo too_large; do
        write_locked_config
        config_lost "$how"
        expect_refused "control.ini $how" "control.ini cannot be read" "$scurrimps" /s
        rm -rf "$ini"
    done
    # no descriptor free for it: the limit raised one at a time from where
    # not even the program loads (127) or the display opens (1), the saver
    # refuses before it ever locks
    write_locked_config
    local limit code
    for ((limit = 3; limit < 32; limit++)); do
        code=0
        timeout 10 bash -c 'ulimit -n "$1" && exec "$2" /s' bash "$limit" "$scurrimps" \
            >"$work/refused.out" 2>"$work/refused.err" || code=$?
        [ "$code" = 127 ] && continue
        [ "$code" = 1 ] && grep -q "cannot open display" "$work/refused.err" && continue
        expect_code 2 "$code" "a saver with $limit descriptors"
        [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "a saver window shows with $limit descriptors"
        grep -q "cannot mark" "$work/refused.err" && continue
        tail -n 1 "$work/refused.err" | grep -q "control.ini cannot be read" ||
            fail "$limit descriptors: unexpected message: $(cat "$work/refused.err")"
        break
    done
    [ "$limit" -lt 32 ] || fail "no descriptor limit made the saver refuse"
    user=$(test_user) || exit 1
    if [ -n "$user" ]; then
        chown -R "$user" "$work"
        config_lost unreadable
        expect_refused "control.ini unreadable" "control.ini cannot be read" env XDG_RUNTIME_DIR= \
            setpriv --reuid="$user" --regid="$user" --clear-groups -- "$scurrimps" /s
    fi
}

# A stack limit as small as the saver can run in is no crash: it locks and
# unlocks; below that it says so and does not start.
case_small_stack_locks_or_refuses() {
    start_display
    write_locked_config
    start_command saver bash -c 'ulimit -s 128 && exec "$1" /s' bash "$scurrimps"
    wait_held "the saver"
    open_prompt "a stack of 128 KiB"
    xdo type xyz
    xdo key Return
    sleep 0.5
    alive "$saver" || fail "a wrong password ended the saver with a stack of 128 KiB"
    dismiss_notice 1
    open_prompt "a stack of 128 KiB, after a wrong password"
    expect_unlocks_with "$PASSWORD" "the password with a stack of 128 KiB"
    expect_refused "a stack of 64 KiB" "stack limit" bash -c 'ulimit -s 64 && exec "$1" /s' bash "$scurrimps"
}

# A file-size limit makes the write of the module's in-memory copy of the
# program fail: the module starts from the program's file instead, and the
# lock opens with its password. With descriptors so few that no module can
# start (its channel is a socket pair), the screen stays black and held, the
# cause is told once, and the lock goes on trying: it is not freed.
case_small_file_and_descriptor_limits_stay_locked() {
    start_display
    write_locked_config
    start_command saver bash -c 'ulimit -f 500 && exec "$1" /s' bash "$scurrimps"
    wait_held "the saver under a file-size limit"
    open_prompt "a file-size limit"
    expect_unlocks_with "$PASSWORD" "the password under a file-size limit"
    grep -q "starts from the program's file" "$work/saver.err" ||
        fail "no word of the copy that failed: $(cat "$work/saver.err")"
    # the limit raised one at a time from 8 until a module can start
    local limit white other told held=0 i
    for ((limit = 8; limit <= 16; limit++)); do
        start_command saver bash -c 'ulimit -n "$1" && exec "$2" /s' bash "$limit" "$scurrimps"
        # a program that ends before it ever covers the screen locked nothing
        # (the sanitizers' own runtime wants descriptors of its own)
        for ((i = 0; i < 100; i++)); do
            probe grab-held && break
            alive "$saver" || break
            sleep 0.1
        done
        if ! alive "$saver"; then
            [ -z "$(probe find-class "$SAVER_CLASS")" ] || fail "$limit descriptors: a saver window outlives its lock"
            echo "with $limit descriptors the program ends before it locks: $(head -n 1 "$work/saver.err")"
            continue
        fi
        wait_held "the saver with $limit descriptors"
        sleep 3
        alive "$saver" || fail "the lock with $limit descriptors ended (code $(wait "$saver"; echo $?))"
        probe grab-held || fail "the lock with $limit descriptors let the input go"
        if [ -n "$(pgrep -P "$saver")" ]; then
            kill -KILL "$saver"
            wait "$saver" 2>/dev/null
            break
        fi
        held=$((held + 1))
        read -r white _ other < <(probe pixels) || fail "cannot read the screen"
        [ "$white" = 0 ] && [ "$other" = 0 ] || fail "$limit descriptors: the screen is not black ($white white, $other other)"
        told=$(grep -c "cannot start the lock's module" "$work/saver.err")
        [ "$told" = 1 ] || fail "$limit descriptors: the failed start told $told times: $(cat "$work/saver.err")"
        kill -KILL "$saver"
        wait "$saver" 2>/dev/null
    done
    [ "$held" -gt 0 ] || fail "no descriptor limit left the lock too few descriptors for its module"
}

# --- control.ini read whole that does not say 0 ------------------------------

# config_rewritten HOW: control.ini rewritten in place, as an editor or a
# sync tool truncates and then writes, into a file that can be read whole
# but says nothing, or nothing valid, about the protection or the password.
config_rewritten() {
    local how=$1
    case $how in
    empty) : >"$ini" ;;
    bom_only) printf '\xef\xbb\xbf' >"$ini" ;;
    random_bytes) head -c 4096 /dev/urandom | tr -d '=' >"$ini" ;;
    section_without_flag) printf '[ScreenSaver.Ziks]\r\nNumber of ziks=3\r\n[ScreenSaver]\r\nPassword=%s\r\n' \
        "$ENCODED_PASSWORD" >"$ini" ;;
    empty_flag) printf '[ScreenSaver.Ziks]\r\nPWProtected=\r\n' >"$ini" ;;
    flag_not_a_number) printf '[ScreenSaver.Ziks]\r\nPWProtected=yes\r\n' >"$ini" ;;
    flag_negative) printf '[ScreenSaver.Ziks]\r\nPWProtected=-0\r\n' >"$ini" ;;
    password_missing) printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n' >"$ini" ;;
    password_empty) printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=\r\n' >"$ini" ;;
    *) fail "unknown way to rewrite control.ini: $how" ;;
    esac
}

# Each rewrite in turn leaves the lock on: a key brings the prompt, not the
# desktop.
case_config_without_flag_stays_locked() {
    start_display
    write_locked_config
    start_locked_saver
    local how
    for how in empty bom_only random_bytes section_without_flag empty_flag flag_not_a_number flag_negative; do
        config_rewritten "$how"
        open_prompt "control.ini $how"
        xdo key Escape
        wait_no_prompt "the prompt stays after Escape (control.ini $how)"
    done
    open_prompt "after the rewrites"
    expect_unlocks_with "$PASSWORD" "the password read at start, after the rewrites"
}

# Without a password in the file the password read at start stands: an empty
# prompt is a wrong password.
case_config_without_password_keeps_it() {
    start_display
    write_locked_config
    start_locked_saver
    local how delay=1
    for how in password_missing password_empty; do
        config_rewritten "$how"
        open_prompt "control.ini $how"
        xdo key Return
        sleep 0.5
        alive "$saver" || fail "an empty prompt ended the saver (control.ini $how)"
        prompt_shown || fail "no wrong-password notice (control.ini $how)"
        dismiss_notice "$delay"
        delay=$((delay * 2))
    done
    open_prompt "after the rewrites"
    expect_unlocks_with "$PASSWORD" "the password read at start, without a password in control.ini"
}

# A UTF-8 byte-order mark, as some editors save it, before the first section.
case_config_with_bom_locks() {
    start_display
    printf '\xef\xbb\xbf' >"$ini"
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=%s\r\n' \
        "$ENCODED_PASSWORD" >>"$ini"
    start_locked_saver
    open_prompt "control.ini with a byte-order mark"
    xdo type xyz
    xdo key Return
    # the wrong password is refused; once the notice goes, the right one opens
    sleep 0.5
    alive "$saver" || fail "a wrong password ended the saver"
    dismiss_notice 1
    open_prompt "after a wrong password"
    expect_unlocks_with "$PASSWORD" "the right password, control.ini with a byte-order mark"
}

# --- wrong passwords --------------------------------------------------------

# dismiss_notice SECONDS: Enter on the wrong-password notice once its delay
# of SECONDS has passed; both it and the prompt go.
dismiss_notice() {
    sleep "$1.2"
    xdo key Return
    wait_no_prompt "the wrong-password notice stays after its delay and Enter"
}

# After a wrong password the next attempt waits: the notice refuses to go
# before the delay (2 s after the second failure) has passed, and only then
# can the right password be typed.
case_second_wrong_password_refused_before_delay() {
    start_display
    write_locked_config
    start_locked_saver
    open_prompt "first attempt"
    xdo type xyz
    xdo key Return
    dismiss_notice 1
    open_prompt "second attempt"
    xdo type xyz
    xdo key Return
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(windows_named "$DISPLAY_NAME" | wc -l)" = 2 ] && break
        sleep 0.1
    done
    [ "$i" -lt 100 ] || fail "no wrong-password notice over the prompt"
    xdo key Return
    sleep 0.5
    prompt_shown || fail "Enter closed the notice before the delay had passed"
    alive "$saver" || fail "the saver ended after a wrong password"
    dismiss_notice 2
    open_prompt "after the delay"
    expect_unlocks_with "$PASSWORD" "the right password after the delay"
}

# --- refused characters -----------------------------------------------------

# Letters of another script and a 21st character ring the bell and leave the
# field as it was: the password typed after them still opens the lock.
case_refused_characters_ring_the_bell() {
    start_display
    map_keysyms Cyrillic_zhe Cyrillic_ze Cyrillic_i Cyrillic_shorti
    write_locked_config
    start_bells
    start_locked_saver
    open_prompt "Cyrillic"
    xdo type "жзий"
    expect_bells 4 "four Cyrillic letters"
    expect_unlocks_with "$PASSWORD" "the password after the refused letters"
}

case_twenty_first_character_rings_the_bell() {
    start_display
    write_locked_config
    start_bells
    start_locked_saver
    open_prompt "21 characters"
    xdo type "$(printf 'x%.0s' {1..21})"
    expect_bells 1 "the 21st character"
    xdo key BackSpace
    xdo type "y"
    expect_bells 1 "a character in the room that Backspace made"
    xdo key Escape
    wait_no_prompt "Escape left the prompt open"
    open_prompt "after Escape"
    expect_unlocks_with "$PASSWORD" "the password after a full field"
}

# "H  encodes to KIc, the stored kiC in other letter case: another password,
# refused; the password itself opens it in any letter case.
case_look_alike_password_refused() {
    start_display
    write_locked_config
    start_locked_saver
    open_prompt "a look-alike password"
    xdo type '"H '
    xdo key Return
    sleep 0.5
    alive "$saver" || fail "the look-alike password \"H  ended the saver"
    prompt_shown || fail "no wrong-password notice after the look-alike password"
    dismiss_notice 1
    open_prompt "after the look-alike password"
    expect_unlocks_with "ABC" "the password in capitals"
}

# --- memory -----------------------------------------------------------------

vm_kib() { awk '/^VmSize:/ { print $2 }' "/proc/$1/status"; }

# With its address space capped just above what a locked saver uses before
# any prompt, wrong passwords and many prompts neither crash it nor open it:
# what they need was set aside before the screen was locked.
case_memory_capped_stays_locked() {
    start_display
    write_locked_config
    start_locked_saver
    wait_ziks shown || fail "no zik shows"
    # the process that shows the dialogs: the module beside the holder
    local size module
    module=$(pgrep -P "$saver" | head -n 1)
    [ -n "$module" ] || fail "no module process beside the holder"
    # The module prepares once the screen is covered: it is capped once that
    # is over (its helper gone, its size still for a second).
    local i last=""
    for ((i = 0; i < 40; i++)); do
        size=$(vm_kib "$module")
        [ "$size" = "$last" ] && ! pgrep -P "$module" >/dev/null && break
        last=$size
        sleep 1
    done
    prlimit --pid "$module" --as=$(((size + 256) * 1024)) || fail "cannot cap the address space"
    wait_held "the saver"
    open_prompt "capped, first prompt"
    xdo type xyz
    xdo key Return
    dismiss_notice 1
    local cycle
    for ((cycle = 0; cycle < 100; cycle++)); do
        open_prompt "capped, prompt $cycle"
        xdo key Escape
        wait_no_prompt "the prompt stays after Escape (cycle $cycle)"
    done
    open_prompt "capped, after 100 prompts"
    expect_unlocks_with "$PASSWORD" "the right password with the address space capped"
    ! grep -q "show no text" "$work/saver.err" || fail "the dialogs lost their text: $(cat "$work/saver.err")"
}

# The font configuration and the caches of every font on the system are read
# by a short-lived child when the lock starts, never by the module process,
# which lasts as long as the lock: a fontconfig cache mapped there is memory
# carried for nothing. The prompt's text still shows, and the lock opens.
case_module_maps_no_font_caches() {
    start_display
    write_locked_config
    start_locked_saver
    open_prompt "the first prompt"
    local module
    module=$(pgrep -P "$saver" | head -n 1)
    [ -n "$module" ] || fail "no module process beside the holder"
    local maps
    maps=$(cat "/proc/$module/maps") || fail "cannot read the module's mappings"
    grep -q 'libXft' <<<"$maps" || fail "the module has not loaded Xft for the prompt"
    ! grep -E '\.cache-[0-9]+$' <<<"$maps" || fail "the module maps fontconfig caches"
    expect_unlocks_with "$PASSWORD" "the right password"
    ! grep -q "show no text" "$work/saver.err" || fail "the dialogs lost their text: $(cat "$work/saver.err")"
}

# --- signals and start-up ---------------------------------------------------

# A closed terminal, Ctrl+C or Ctrl+\ in it does not end a locked saver;
# the signal session managers end a locker with still does. Nor can another
# process of the user read it: it writes no core dump and is not dumpable.
case_terminal_signals_keep_locked() {
    start_display
    write_locked_config
    local user
    user=$(test_user) || exit 1
    local as_user=()
    if [ -n "$user" ]; then
        # an ordinary user's process, whose /proc files stay its own unless it
        # is not dumpable
        chown -R "$user" "$work"
        as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
    fi
    # the signals at their defaults, as in a terminal (a script's background
    # job would ignore SIGINT and SIGQUIT anyway)
    XDG_RUNTIME_DIR= start_command saver env --default-signal=HUP,INT,QUIT "${as_user[@]}" "$scurrimps" /s
    wait_held "the saver"
    grep -Eq '^Max core file size +0 +0 ' "/proc/$saver/limits" ||
        fail "the locked saver may write a core dump: $(grep 'core file' "/proc/$saver/limits")"
    if [ -n "$user" ]; then
        [ "$(stat -c %u "/proc/$saver/environ")" = 0 ] || fail "the locked saver is dumpable"
    fi
    local signal
    for signal in HUP INT QUIT; do
        kill -s "$signal" "$saver"
        sleep 0.3
        alive "$saver" || fail "SIG$signal ended the locked saver (code $(wait "$saver"; echo $?))"
    done
    open_prompt "after SIGHUP, SIGINT and SIGQUIT"
    xdo key Escape
    wait_no_prompt "the prompt stays after Escape"
    kill -s TERM "$saver"
    wait_exit "$saver" 10 >/dev/null
}

# Started with its standard error closed (as some session starters do), the
# saver neither writes into its X connection nor hangs: it locks and unlocks.
case_stderr_closed_locks_and_unlocks() {
    start_display
    write_locked_config
    # a libXft.so.2 that lacks everything: the saver says so on stderr when
    # the prompt first draws text
    mkdir -p "$work/lib"
    printf 'int scurrimps_e2e_empty;\n' >"$work/lib/empty.c"
    cc -shared -fPIC -o "$work/lib/libXft.so.2" "$work/lib/empty.c" || fail "cannot build the stand-in libXft"
    LD_LIBRARY_PATH=$work/lib "$scurrimps" /s 2>&- >"$work/saver.out" &
    saver=$!
    started+=("$saver")
    wait_held "the saver"
    open_prompt "stderr closed"
    expect_unlocks_with "$PASSWORD" "the right password with stderr closed"
}

# --- running copies ---------------------------------------------------------

# Two spellings of one display are one display: the second saver gives way.
case_display_spellings_one_saver() {
    start_display
    start_program saver /s
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    local number=${DISPLAY#:} spelling code
    for spelling in "unix:$number" ":$number.0" "unix:$number.0"; do
        # libxcb 1.16 and later (Debian 13) read unix:N as a host named
        # unix: where no client can open a spelling, the saver cannot either
        DISPLAY=$spelling probe screen >/dev/null 2>&1 ||
            { echo "no X client here opens $spelling: not tried"; continue; }
        code=0
        DISPLAY=$spelling timeout 10 "$scurrimps" /s >"$work/second.out" 2>"$work/second.err" || code=$?
        expect_code 0 "$code" "a second saver on $spelling"
        [ "$(probe find-class "$SAVER_CLASS" | wc -l)" = 1 ] || fail "a second saver showed on $spelling"
    done
    alive "$saver" || fail "the first saver ended"
}

# The selection a running saver of this user holds on its X server, and the
# property of its owner that names the saver's mark.
mark_selection() { echo "_SCURRIMPS_SAVER_$(id -u)"; }
MARK_PROPERTY=_SCURRIMPS_SAVER_MARK

# start_other_server: a second Xvfb, on a display number of its own; the
# number in other_number.
start_other_server() {
    local attempt pid i
    for ((attempt = 0; attempt < 5; attempt++)); do
        other_number=$((1000 + RANDOM % 30000))
        : >"$work/other_display"
        Xvfb ":$other_number" -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset \
            3>"$work/other_display" 2>"$work/other_xvfb.log" &
        pid=$!
        started+=("$pid")
        for ((i = 0; i < 100; i++)); do
            grep -q $'\n' "$work/other_display" 2>/dev/null && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null
    done
    fail "the second Xvfb did not start: $(tail -n 3 "$work/other_xvfb.log")"
}

# on_other COMMAND...: COMMAND on the second server.
on_other() { DISPLAY=":$other_number" "$@"; }

# A saver on the second server, started under a name of the first: it locks
# the server that name reaches.
expect_locks_other() {
    local what=$1
    shift
    start_command other env "$@" "$scurrimps" /s
    on_other wait_window find-class "$SAVER_CLASS" "$other" >/dev/null || exit 1
    local i
    for ((i = 0; i < 100; i++)); do
        on_other probe grab-held && break
        alive "$other" || fail "$what: the saver ended (code $(wait "$other"; echo $?))"
        sleep 0.1
    done
    [ "$i" -lt 100 ] || fail "$what: the saver does not hold the second server's keyboard and pointer"
    DISPLAY=":$other_number" xdo key a
    wait_exit "$other" 10
    expect_code 0 $? "$what, after a key"
}

# localhost:N reaches another server through a TCP forward, as ssh -X makes
# one, while a saver runs on the local :N: the other server is still locked.
case_other_server_under_local_name_locks() {
    command -v socat >/dev/null || fail "socat is missing: run tools/setup.sh --tests"
    start_display
    start_program saver /s
    wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
    start_other_server
    local number=${DISPLAY#:}
    socat "TCP-LISTEN:$((6000 + number)),bind=127.0.0.1,reuseaddr,fork" \
        "UNIX-CONNECT:/tmp/.X11-unix/X$other_number" 2>"$work/socat.err" &
    started+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        DISPLAY=localhost:$number probe screen 2>/dev/null | grep -q '^640 480$' && break
        sleep 0.1
    done
    [ "$i" -lt 100 ] || fail "localhost:$number does not reach the second server"
    expect_locks_other "a saver on localhost:$number, another server" DISPLAY="localhost:$number"
    alive "$saver" || fail "the first saver ended"
}

# One server reached under the names of its unix socket and of its TCP port
# runs one saver, whichever name it started under.
case_one_server_two_names_one_saver() {
    XVFB_OPTIONS=(-listen tcp)
    start_display
    local number=${DISPLAY#:} first second code
    for first in ":$number" "localhost:$number"; do
        DISPLAY=$first start_program saver /s
        wait_window find-class "$SAVER_CLASS" "$saver" >/dev/null || exit 1
        for second in ":$number" "localhost:$number" "127.0.0.1:$number.0"; do
            code=0
            DISPLAY=$second timeout 10 "$scurrimps" /s >"$work/second.out" 2>"$work/second.err" || code=$?
            expect_code 0 "$code" "a second saver on $second beside one on $first"
            [ "$(probe find-class "$SAVER_CLASS" | wc -l)" = 1 ] ||
                fail "a second saver showed on $second beside one on $first"
        done
        xdo key a
        wait_exit "$saver" 10
        expect_code 0 $? "the saver on $first after a key"
    done
}

# Another client that holds the mark's selection, with a mark that names no
# running saver (made up, a file that no copy holds, a path, empty), is no
# previous copy: in that doubt the saver locks.
case_forged_mark_locks() {
    start_display
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    local stale=fedcba9876543210fedcba9876543210 forged
    : >"$XDG_RUNTIME_DIR/scurrimps-saver-$stale.lock"
    for forged in "$stale" 0123456789abcdef0123456789abcdef "../../../../tmp/x" ""; do
        : >"$work/holder.out"
        "$xprobe" hold-selection "$(mark_selection)" "$MARK_PROPERTY" "$forged" >>"$work/holder.out" 2>&1 &
        local holder=$!
        started+=("$holder")
        local i
        for ((i = 0; i < 100; i++)); do
            grep -q held "$work/holder.out" && break
            sleep 0.1
        done
        grep -q held "$work/holder.out" || fail "the forger could not hold the selection"
        start_saver
        xdo key a
        wait_exit "$saver" 10
        expect_code 0 $? "the saver beside the forged mark '$forged', after a key"
        kill "$holder"
        wait "$holder" 2>/dev/null
    done
}

# --- the settings file's writers --------------------------------------------

# A writer killed between making its temporary file and renaming it leaves
# the file behind; the next save removes it, and nothing else.
case_leftover_temp_files_removed() {
    start_display
    local dir=$SCURRIMPS_CONFIG_DIR
    printf '[ScreenSaver.Ziks]\r\nNumber of ziks=5\r\n' >"$ini"
    printf 'half a file' >"$dir/.control.ini.a1B2c3"
    printf 'half a file' >"$dir/.control.ini.Zz9Yy8"
    printf 'keep' >"$dir/.control.ini.keep"          # not a name a writer makes
    printf 'keep' >"$dir/.other.ini.a1B2c3"          # another file's
    mkdir "$dir/.control.ini.D1r2e3"                 # not a regular file
    local user
    user=$(test_user) || exit 1
    if [ -n "$user" ]; then
        printf 'keep' >"$dir/.control.ini.Ot4er5"    # another user's
        chown "$user" "$dir/.control.ini.Ot4er5"
    fi
    start_program config
    local dialog
    dialog=$(wait_window find-name "$DISPLAY_NAME" "$config") || exit 1
    xdo windowfocus --sync "$dialog"
    xdo key Return
    wait_exit "$config" 10 >/dev/null
    grep -q 'Number of ziks=5' "$ini" || fail "control.ini lost its value: $(cat "$ini")"
    [ ! -e "$dir/.control.ini.a1B2c3" ] && [ ! -e "$dir/.control.ini.Zz9Yy8" ] ||
        fail "leftover temporary files remain: $(ls -A "$dir")"
    local kept
    for kept in .control.ini.keep .other.ini.a1B2c3 .control.ini.D1r2e3; do
        [ -e "$dir/$kept" ] || fail "$kept was removed"
    done
    [ -z "$user" ] || [ -e "$dir/.control.ini.Ot4er5" ] || fail "another user's file was removed"
}

run_case
