#!/usr/bin/env bash
# End-to-end tests of the login lock, `scurrimps /s --lock`, with the system's
# own PAM: a throwaway ordinary user with a password set by chpasswd runs it
# on an X server of the test's own (Xvfb), and only that user's login
# password, typed with xdotool, ends it. Needs root, to make the user.
#
# usage: login_lock_e2e.sh CASE SCURRIMPS XPROBE XBELLS [ATTACKER
#        [PAM_WRAPPER PAM_MATRIX PAM_TEST_MODULE]]
set -uo pipefail

case_name=${1:?case}
scurrimps=${2:?path of scurrimps}
xprobe=${3:?path of xprobe}
xbells=${4:?path of xbells}
attacker=${5:-}  # the hostile client, for the cases that watch the screen
# For the cases that play PAM with pam_wrapper: the library, pam_matrix and
# the tests' own module (tests/password/pam_module).
pam_wrapper=${6:-}
pam_matrix=${7:-}
pam_test_module=${8:-}

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
# Not Latin-1 alone: the prompt sends what is typed to PAM as UTF-8.
LOGIN_PASSWORD='Zik-ж7ü'
ENCODED_MODULE_PASSWORD=kiC   # "abc", as control.ini stores the module's own password
# The caption of the active window.
ACTIVE_CAPTION=000080
# A hash this slow makes pam_unix take seconds, time enough to watch the
# colony while a password is being checked.
HASH_ROUNDS=10000000

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run scurrimps-login-lock-e2e
saver=""
bells=""
ini=$SCURRIMPS_CONFIG_DIR/control.ini
login_user=""

[ "$(id -u)" -eq 0 ] || { echo "SKIP: making the test's user needs root"; exit 77; }

# Ends the lock's process group (the lock, its modules and their checks: no
# other process of that user id, which another root's users may share), then
# removes what they left in /tmp and the user.
remove_login_user() {
    [ -n "$login_user" ] || return 0
    local pid i
    for pid in "${started[@]}"; do
        kill -KILL -- "-$pid" 2>/dev/null || continue
        for ((i = 0; i < 50; i++)); do
            kill -0 -- "-$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    # the copies of the services that pam_wrapper made for the lock's processes
    # and that those ending by _exit or a signal left behind, and the folder of
    # the running saver's mark
    find /tmp -maxdepth 1 -name 'pam.?' -user "$login_user" -exec rm -rf {} + 2>/dev/null
    local uid
    uid=$(id -u "$login_user" 2>/dev/null) && rm -rf "/tmp/scurrimps-$uid"
    PATH="$PATH:/usr/sbin:/sbin" flock /etc userdel "$login_user" 2>/dev/null
}
trap 'remove_login_user; cleanup' EXIT

# The throwaway user, without a password.
make_user() {
    login_user=scurrimps-pam-$$
    PATH="$PATH:/usr/sbin:/sbin" flock /etc \
        useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$login_user" ||
        fail "cannot create the user $login_user"
}

# The throwaway user, its password set by chpasswd.
make_login_user() {
    make_user
    # chpasswd locks the user files as useradd does: one at a time
    printf '%s:%s\n' "$login_user" "$LOGIN_PASSWORD" |
        PATH="$PATH:/usr/sbin:/sbin" flock /etc \
            chpasswd -c SHA512 -s "$HASH_ROUNDS" || fail "chpasswd failed"
}

# start_login_lock [VARIABLE=VALUE...]: the lock run as the test's user, with
# the variables given set for it alone, not for setpriv, which starts it.
start_login_lock() {
    # a copy that the user may run wherever the build is (a clone in /root too)
    mkdir -p "$work/bin"
    cp "$scurrimps" "$work/bin/scurrimps"
    chmod 755 "$work" "$work/bin" "$work/bin/scurrimps"
    chown -R "$login_user" "$work"
    # in a process group of its own, which the end of the test ends whole
    XDG_RUNTIME_DIR= start_command saver setsid setpriv --reuid="$login_user" --regid="$login_user" --clear-groups -- \
        env "$@" "$work/bin/scurrimps" /s --lock
    wait_held "the lock"
}

prompt_windows() { windows_named "$DISPLAY_NAME" | wc -l; }

open_prompt() {
    alive "$saver" || fail "$1: the lock ended (code $(wait "$saver"; echo $?))"
    xdo key a
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(prompt_windows)" -ge 1 ] && return 0
        alive "$saver" || fail "$1: a key ended the lock (code $(wait "$saver"; echo $?))"
        sleep 0.1
    done
    fail "$1: no unlock prompt after a key"
}

# The lock's module: the holder's one child; the check is the module's child.
module_of() { pgrep -P "$saver" | head -n 1; }
checking() {
    local module
    module=$(module_of)
    [ -n "$module" ] && pgrep -P "$module" >/dev/null
}

# The one window named as the dialogs are, shown now, that is not $1.
other_window() {
    local id
    for id in $(windows_named "$DISPLAY_NAME"); do
        [ "$id" != "$1" ] && { echo "$id"; return 0; }
    done
    fail "no window over $1"
}

# expect_active WINDOW WHAT: WINDOW shows the active caption, so it is the
# window that the keys go to.
expect_active() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(probe colour "$ACTIVE_CAPTION" "$1")" -gt 0 ] && return 0
        sleep 0.1
    done
    fail "$2 is not active: no active caption on it"
}

# click_ok DIALOG: clicks the dialog's OK, found in its image as a person
# finds it: going up its middle from the bottom edge, past the window's
# frame onto its white face, the first black row is the button's bottom
# edge, and the next black one after the button's grey is inside the button
# (its label or focus mark) or its top edge; the click is halfway between.
click_ok() {
    local x y width height bottom="" top=""
    read -r x y width height _ < <(probe geometry "$1") || fail "the dialog is gone"
    local column=$((width / 2)) row=$((height - 1)) pixel seen_face=""
    local -a rows
    mapfile -t rows < <(probe image "$1" | tail -n +2)
    [ "${#rows[@]}" = "$height" ] || fail "cannot read the dialog's image"
    for ((; row > height / 2; row--)); do
        pixel=${rows[row]:column:1}
        if [ "$pixel" != . ]; then
            [ "$pixel" = '#' ] && seen_face=1
            [ -n "$bottom" ] && [ -z "$top" ] && top=gap
        elif [ -n "$seen_face" ] && [ -z "$bottom" ]; then
            bottom=$row
        elif [ "$top" = gap ]; then
            top=$row
            break
        fi
    done
    [ -n "$bottom" ] && [ -n "$top" ] && [ "$top" != gap ] || fail "no OK button found in the dialog"
    xdo mousemove --sync $((x + column)) $((y + (top + bottom) / 2))
    xdo click 1
}

# close_by HOW DIALOG: Return, or a click on the dialog's OK.
close_by() {
    case $1 in
    Return) xdo key Return ;;
    click) click_ok "$2" ;;
    esac
}

# failed_check WHAT HOW WAIT [messages]: the login password typed at the open
# prompt gets, with "messages", first a box of PAM's messages, which has the
# keyboard and closes by HOW, then the notice that says the check failed. The
# notice has the keyboard and
# holds the wait after a wrong password, WAIT seconds: a Return early in a
# wait of 2 s or more does nothing, and HOW (Return, or a click on its OK)
# once it is over closes the notice and the prompt after it. The screen stays
# covered and held, the ziks crawling on it alone.
failed_check() {
    local prompt notice sent
    prompt=$(windows_named "$DISPLAY_NAME")
    xdo type "$LOGIN_PASSWORD"
    sent=$(date +%s%N)  # the wait begins after this
    xdo key Return
    wait_windows "$DISPLAY_NAME" 2 "$saver" "$1: a box over the prompt"
    notice=$(other_window "$prompt") || exit 1
    if [ "${4:-}" = messages ]; then
        local box=$notice i
        expect_active "$box" "$1: the box of PAM's messages"
        shot "messages-$2"
        close_by "$2" "$box"
        for ((i = 0; i < 100; i++)); do
            notice=$(windows_named "$DISPLAY_NAME" | grep -v -x -e "$prompt" -e "$box" | head -n 1)
            [ -n "$notice" ] && break
            sleep 0.1
        done
        [ -n "$notice" ] || fail "$1: no notice after the box of PAM's messages closed by $2"
    fi
    expect_active "$notice" "$1: the notice"
    shot "notice-$2"
    # An early Return is judged only when it surely came a second or more
    # before the wait's end: a loaded machine may have let the wait run out.
    if [ "$3" -ge 2 ] && (($(date +%s%N) - sent < ($3 - 1) * 1000000000)); then
        xdo key Return
        sleep 0.3
        [ "$(prompt_windows)" = 2 ] || fail "$1: the notice closed before the wait was over"
    fi
    sleep "$3.2"
    close_by "$2" "$notice"
    wait_windows "$DISPLAY_NAME" 0 "$saver" "$1: the notice and the prompt closed by $2"
    alive "$saver" || fail "$1: the lock ended"
    probe grab-held || fail "$1: the lock let go of the input"
    wait_ziks alone || fail "$1: the screen shows more than the ziks"
}

screen_sum() { timeout 10 xwd -root -silent | md5sum | cut -d' ' -f1; }

# wrong_password TEXT WHAT: TEXT typed at the prompt brings the notice and
# leaves the lock running; the notice closed once its wait is over.
wrong_password() {
    xdo type "$1"
    xdo key Return
    wait_windows "$DISPLAY_NAME" 2 "$saver" "$2: the wrong-password notice"
    sleep 1.2
    xdo key Return
    wait_windows "$DISPLAY_NAME" 0 "$saver" "$2: the notice and the prompt gone"
    alive "$saver" || fail "$2: the lock ended"
}

unlocks_with_login_password() {
    open_prompt "$1"
    xdo type "$LOGIN_PASSWORD"
    xdo key Return
    wait_exit "$saver" 60
    expect_code 0 $? "$1: the login password"
}

# control.ini says the saver is not protected: --lock is a lock all the same.
# While a wrong password is checked the prompt takes no keys and the ziks
# crawl on; only the login password ends it.
case_login_lock_wrong_stays_right_opens() {
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_login_user
    printf '[ScreenSaver.Ziks]\r\nPWProtected=0\r\n' >"$ini"
    start_login_lock
    open_prompt "PWProtected=0"
    xdo type "guess"
    xdo key Return
    local i
    for ((i = 0; i < 50; i++)); do
        checking && break
        sleep 0.1
    done
    checking || fail "no check running after Return"
    shot checking
    local before after
    before=$(screen_sum)
    sleep 0.5
    xdo key Return  # taken by nothing while the check runs
    after=$(screen_sum)
    checking || fail "the check ended before the screen was sampled twice; raise HASH_ROUNDS"
    [ "$before" != "$after" ] || fail "the screen did not change while the password was checked"
    wait_windows "$DISPLAY_NAME" 2 "$saver" "the wrong-password notice"
    shot notice
    sleep 1.2
    xdo key Return
    wait_windows "$DISPLAY_NAME" 0 "$saver" "the notice and the prompt gone"
    alive "$saver" || fail "a wrong login password ended the lock"
    unlocks_with_login_password "after a wrong one"
}

# The module's process killed while it checks a password through PAM: no
# other client ever gets the input or sees the screen, a new module comes,
# and the login password opens the lock.
case_login_lock_module_killed_while_checking() {
    [ -n "$attacker" ] || fail "no attacker given"
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_login_user
    start_login_lock
    open_prompt "the prompt"
    xdo type "guess"
    xdo key Return
    local i
    for ((i = 0; i < 50; i++)); do
        checking && break
        sleep 0.1
    done
    checking || fail "no check running after Return"
    local module window watcher replaced="" grabs green looks
    module=$(module_of)
    window=$(probe find-class "$SAVER_CLASS" | head -n 1)
    "$attacker" watch "$window" 3 >"$work/watch.out" 2>&1 &
    watcher=$!
    sleep 0.3
    kill -KILL "$module"
    for ((i = 0; i < 100; i++)); do
        replaced=$(module_of)
        [ -n "$replaced" ] && [ "$replaced" != "$module" ] && break
        alive "$saver" || fail "the lock ended when its module was killed"
        sleep 0.1
    done
    [ -n "$replaced" ] && [ "$replaced" != "$module" ] || fail "no new module after the old one was killed"
    wait "$watcher" || fail "the watcher failed: $(cat "$work/watch.out")"
    read -r _ grabs _ green _ looks <"$work/watch.out" || fail "no watch result"
    [ "$grabs" = 0 ] || fail "another client won $grabs grabs while the module was killed"
    [ "$green" = 0 ] || fail "the screen showed what is under the lock in $green of $looks looks"
    [ "$looks" -ge 10 ] || fail "only $looks looks at the screen"
    unlocks_with_login_password "after the module was killed while checking"
}

# The module's own password opens nothing, and control.ini deleted while
# locked changes nothing.
case_login_lock_ignores_control_ini() {
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_login_user
    printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=%s\r\n' \
        "$ENCODED_MODULE_PASSWORD" >"$ini"
    start_login_lock
    open_prompt "the module's password"
    wrong_password abc "the module's password"
    rm -f "$ini"
    sleep 1
    unlocks_with_login_password "control.ini deleted"
}

# control.ini that cannot be read at start keeps /s from locking, not --lock.
case_login_lock_with_unreadable_control_ini() {
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_login_user
    mkdir "$ini"
    start_login_lock
    unlocks_with_login_password "control.ini a directory"
}

# A libpam.so.0 that cannot serve (here one that lacks every function): the
# right login password is checked by nothing, so the lock says so and stays.
case_login_lock_without_pam_stays_locked() {
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_login_user
    mkdir -p "$work/lib"
    printf 'int scurrimps_e2e_empty;\n' >"$work/lib/empty.c"
    cc -shared -fPIC -o "$work/lib/libpam.so.0" "$work/lib/empty.c" || fail "cannot build the stand-in libpam"
    LD_LIBRARY_PATH=$work/lib start_login_lock
    open_prompt "no PAM"
    failed_check "no PAM" Return 1
    grep -q "cannot load libpam.so.0\|libpam.so.0 lacks" "$work/saver.err" ||
        fail "the lock did not say that PAM is missing"
    open_prompt "no PAM, once more"
    failed_check "no PAM, once more" click 2
    open_prompt "no PAM, after two boxes"
}

# A check that starts and then fails with an error, not a wrong password (a
# PAM module of the tests' own, under pam_wrapper, sends messages and fails
# while a file is there): the box of the messages and the notice after it
# each close by Return and by a click, and once PAM works again the login
# password opens the lock.
case_login_lock_check_fails_then_opens() {
    [ -n "$pam_test_module" ] || fail "no pam_wrapper, pam_matrix and PAM module given"
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_user
    mkdir -p "$work/pam.d"
    # the module in the test's folder, for the user to load wherever the build is
    cp "$pam_test_module" "$work/pam_test_module.so"
    chmod 644 "$work/pam_test_module.so"
    printf '%s:%s:scurrimps\n' "$login_user" "$LOGIN_PASSWORD" >"$work/passdb"
    printf 'auth requisite %s while=%s talk fail\nauth required %s passdb=%s\naccount required %s passdb=%s\n' \
        "$work/pam_test_module.so" "$work/pam-broken" "$pam_matrix" "$work/passdb" "$pam_matrix" "$work/passdb" \
        >"$work/pam.d/scurrimps"
    touch "$work/pam-broken"
    start_login_lock LD_PRELOAD="$pam_wrapper" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$work/pam.d"
    open_prompt "a failing PAM"
    failed_check "a failing PAM" Return 1 messages
    open_prompt "a failing PAM, once more"
    failed_check "a failing PAM, once more" click 2 messages
    rm "$work/pam-broken"
    unlocks_with_login_password "once PAM works again"
}

# The field takes as much as PAM takes, 512 bytes of UTF-8: a password of more
# than 300 bytes opens the lock, and a full field refuses the next character
# with the bell and keeps what it holds.
case_login_lock_full_field_rings() {
    LOGIN_PASSWORD="$(printf 'x%.0s' {1..300})$LOGIN_PASSWORD"
    start_display
    map_keysyms Cyrillic_zhe udiaeresis
    make_login_user
    start_bells
    start_login_lock
    open_prompt "a full field"
    # 510 bytes, and one character of two: 512
    xdo type --delay 2 "$(printf 'y%.0s' {1..510})ж"
    expect_bells 0 "512 bytes"
    xdo type x
    expect_bells 1 "the 513th byte"
    xdo key Escape
    wait_windows "$DISPLAY_NAME" 0 "$saver" "the prompt cancelled"
    unlocks_with_login_password "a password of ${#LOGIN_PASSWORD} characters, after a full field"
}

run_case
