# What the Wayland end-to-end scripts share, beside e2e_lib.sh: a headless
# compositor of the run's own (sway or labwc, as SCURRIMPS_E2E_COMPOSITOR
# says, sway by default; weston where no lock protocol is wanted), run by the
# ordinary test user with a runtime directory of the run's own, and the tools
# that the tests drive it with, as that user. Sourced after e2e_lib.sh, once
# begin_run has made $work. The script sets ppm_colours (the path of the
# pixel counter).

compositor=${SCURRIMPS_E2E_COMPOSITOR:-sway}
case $compositor in
    sway | labwc) ;;
    *) echo "SCURRIMPS_E2E_COMPOSITOR is sway or labwc, not $compositor" >&2; exit 2 ;;
esac

# The lock in one process or under its holder, as the run asks
# (SCURRIMPS_WAYLAND_HOLDER=1 or 0 for every case); a case that names it
# in session_env has its way.
run_env=()
[ -n "${SCURRIMPS_WAYLAND_HOLDER:-}" ] && run_env=(SCURRIMPS_WAYLAND_HOLDER="$SCURRIMPS_WAYLAND_HOLDER")

# The workspace is the test user's to enter, and the program a copy in it
# that the user may run.
prepare_user_workspace() {
    test_user >/dev/null || exit 1
    chmod 755 "$work"
    runtime=$work/run
    mkdir -p "$runtime" "$work/bin"
    chmod 700 "$runtime"
    cp "$scurrimps" "$work/bin/scurrimps"
    [ -n "${virtual_pointer_tool:-}" ] && cp "$virtual_pointer_tool" "$work/bin/virtual_pointer"
    chmod 755 "$work/bin" "$work/bin"/*
    program=$work/bin/scurrimps
    [ "$(id -u)" = 0 ] && chown -R "$TEST_USER:$(id -g "$TEST_USER")" "$runtime" "$SCURRIMPS_CONFIG_DIR"
    as_test_user test -x "$program" ||
        fail "$TEST_USER cannot run $program: let TMPDIR be a directory every user can enter"
    # the command prefix that becomes the user: a background process started
    # with it is the program itself, for cleanup to end
    as_user=()
    [ "$(id -u)" = 0 ] && as_user=(setpriv --reuid="$TEST_USER" --regid="$(id -g "$TEST_USER")" --clear-groups --)
}

# in_session COMMAND...: runs COMMAND as the test user in the compositor's
# session, with nothing of this shell's environment but what is named.
in_session() {
    ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland_display" \
        SWAYSOCK="${swaysock:-}" SCURRIMPS_CONFIG_DIR="$SCURRIMPS_CONFIG_DIR" ${run_env[@]+"${run_env[@]}"} \
        ${session_env[@]+"${session_env[@]}"} "$@"
}

# wait_socket NAME PID: waits for the compositor's socket; its name in
# wayland_display.
wait_socket() {
    local what=$1 pid=$2 i socket
    for ((i = 0; i < 100; i++)); do
        for socket in "$runtime"/wayland-*; do
            [ -S "$socket" ] || continue
            wayland_display=${socket##*/}
            return 0
        done
        alive "$pid" || fail "$what ended before it listened: $(tail -n 5 "$work/$what.err")"
        sleep 0.1
    done
    fail "$what did not listen within 10s"
}

# start_compositor OUTPUTS: the run's compositor with that many outputs of
# 640 x 480 side by side, on a pure red background (any red pixel in a shot
# is the desktop showing).
start_compositor() {
    case $compositor in
        sway) start_sway "$@" ;;
        labwc) start_labwc "$@" ;;
    esac
}

# start_sway OUTPUTS: start_compositor's, on sway.
start_sway() {
    # a case that starts sway itself runs on sway alone (the CMakeLists says
    # which): on labwc's run it would test sway under labwc's name
    [ "$compositor" = sway ] || fail "this case runs on sway alone, not $compositor"
    command -v sway >/dev/null || fail "sway is missing: run tools/setup.sh --tests"
    local outputs=${1:-1} i
    {
        echo 'output * bg #ff0000 solid_color'
        for ((i = 1; i <= outputs; i++)); do
            echo "output HEADLESS-$i resolution 640x480 position $(((i - 1) * 640)) 0"
        done
    } >"$work/sway.config"
    chmod 644 "$work/sway.config"
    wayland_display=""
    start_command sway ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="$outputs" \
        sway -c "$work/sway.config"
    wait_socket sway "$sway"
    for ((i = 0; i < 100; i++)); do
        swaysock=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
        [ -n "$swaysock" ] && in_session timeout 5 swaymsg -t get_outputs >/dev/null 2>&1 && break
        sleep 0.1
    done
    [ -n "$swaysock" ] || fail "sway's IPC socket did not show"
    # the background drawn: the desktop is there to be covered
    for ((i = 0; i < 100; i++)); do
        read -r _ _ red _ < <(screen_colours) && [ "$red" -gt 0 ] && return 0
        sleep 0.1
    done
    fail "sway shows no background"
}

# start_labwc OUTPUTS: start_compositor's, on labwc, with a configuration of
# the run's own. labwc draws no background, and swaybg's solid colour comes
# out as a gradient under labwc's pixman renderer (a single pixel stretched):
# swaybg tiles a red image of one pixel instead. labwc draws its own pointer
# into every shot where sway draws none without a pointer device: its theme
# here is one of a transparent pointer. One more output than asked for is
# made and switched off, for plug_output.
start_labwc() {
    command -v labwc >/dev/null || fail "labwc is missing: run tools/setup.sh --tests"
    command -v wlr-randr >/dev/null || fail "wlr-randr is missing: run tools/setup.sh --tests"
    local outputs=${1:-1} i layout=() cursor name
    mkdir -p "$work/labwc" "$work/cursors/none/cursors"
    printf '<?xml version="1.0"?>\n<labwc_config>\n</labwc_config>\n' >"$work/labwc/rc.xml"
    printf 'P6\n1 1\n255\n\xff\x00\x00' >"$work/labwc/red.ppm"
    # an Xcursor file: its header, one table entry, one image of 1 x 1
    # transparent pixel
    cursor="Xcur$(le32 16)$(le32 0x10000)$(le32 1)$(le32 0xfffd0002)$(le32 24)$(le32 28)"
    cursor+="$(le32 36)$(le32 0xfffd0002)$(le32 24)$(le32 1)$(le32 1)$(le32 1)$(le32 0)$(le32 0)$(le32 0)$(le32 0)"
    for name in default left_ptr; do
        # shellcheck disable=SC2059  # the escapes are the file's bytes
        printf "$cursor" >"$work/cursors/none/cursors/$name"
    done
    chmod -R a+rX "$work/labwc" "$work/cursors"
    wayland_display=""
    start_command labwc ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        XCURSOR_PATH="$work/cursors" XCURSOR_THEME=none \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=$((outputs + 1)) \
        labwc -C "$work/labwc"
    wait_socket labwc "$labwc"
    for ((i = 1; i <= outputs; i++)); do
        layout+=(--output "HEADLESS-$i" --custom-mode 640x480 --pos "$(((i - 1) * 640)),0")
    done
    layout+=(--output "HEADLESS-$((outputs + 1))" --off)
    poll_until 10 "labwc did not take the outputs' layout" in_session timeout 5 wlr-randr "${layout[@]}"
    spare_output=HEADLESS-$((outputs + 1))
    spare_position=$((outputs * 640)),0
    start_command swaybg ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY="$wayland_display" swaybg -i "$work/labwc/red.ppm" -m tile
    # the whole desktop red, and nothing else
    for ((i = 0; i < 100; i++)); do
        read -r _ _ red _ < <(screen_colours) && [ "$red" = $((outputs * 640 * 480)) ] && return 0
        alive "$labwc" || fail "labwc ended: $(tail -n 5 "$work/labwc.err")"
        sleep 0.1
    done
    fail "labwc shows no red background ($(screen_colours) white, black, red, other)"
}

# le32 N: N as four bytes, the lowest first, in printf's escapes.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# plug_output: an output of 640 x 480 more, right of the others (sway makes
# one; on labwc the spare one is switched on); outputs_shown counts them.
plug_output() {
    case $compositor in
        sway) in_session timeout 5 swaymsg create_output >/dev/null ;;
        labwc) in_session timeout 5 wlr-randr --output "$spare_output" --on --custom-mode 640x480 \
            --pos "$spare_position" ;;
    esac
}

outputs_shown() {
    case $compositor in
        sway) in_session timeout 5 swaymsg -t get_outputs | grep -c '"name": "HEADLESS-' ;;
        labwc) in_session timeout 5 wlr-randr | grep -c '^  Enabled: yes' ;;
    esac
}

# set_output NAME SETTING...: changes an output as its user would, with
# swaymsg on sway, else with wlr-randr (labwc). A setting is "scale S",
# "resolution WxH", "transform 90|normal", "disable" or "enable".
set_output() {
    local name=$1
    shift
    if [ "$compositor" = sway ]; then
        in_session timeout 5 swaymsg output "$name" "$@" >/dev/null
        return
    fi
    local args=(--output "$name")
    case $1 in
    scale) args+=(--scale "$2") ;;
    resolution) args+=(--custom-mode "$2") ;;  # headless outputs list no modes
    transform) args+=(--transform "$2") ;;
    disable) args+=(--off) ;;
    enable) args+=(--on) ;;
    esac
    in_session timeout 5 wlr-randr "${args[@]}"
}

start_weston() {
    command -v weston >/dev/null || fail "weston is missing: run tools/setup.sh --tests"
    wayland_display=""
    start_command weston ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        weston --backend=headless-backend.so --width=640 --height=480 --idle-time=0
    wait_socket weston "$weston"
}

# screen_colours: counts of white, black, red and other pixels of a shot of
# every output.
screen_colours() { in_session timeout 10 grim -t ppm - 2>>"$work/grim.err" | "$ppm_colours"; }

# keep_shot NAME: the shot as a PNG, when SCURRIMPS_E2E_SHOTS names a directory.
keep_shot() {
    local dir=${SCURRIMPS_E2E_SHOTS:-}
    [ -n "$dir" ] || return 0
    mkdir -p "$dir"
    in_session timeout 10 grim - >"$dir/wayland-$case_name-$1.png" 2>>"$work/grim.err"
}

# type_keys ARGS...: wtype's arguments, a key every 300 ms: the virtual
# keyboard exists only while wtype runs, and the program must find it first.
type_keys() { in_session timeout 20 wtype -s 300 "$@" 2>>"$work/wtype.err" || fail "wtype $* failed"; }

# point STEP...: the virtual pointer's steps (tests/e2e_wayland/virtual_pointer.cpp).
point() { in_session timeout 20 "$work/bin/virtual_pointer" "$@" 2>>"$work/pointer.err" || fail "virtual_pointer $* failed"; }

# start_session_program NAME ARGS...: the copy of scurrimps, as the test
# user in the session; its pid in NAME.
start_session_program() {
    local name=$1
    shift
    start_command "$name" ${as_user[@]+"${as_user[@]}"} env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY="$wayland_display" SCURRIMPS_CONFIG_DIR="$SCURRIMPS_CONFIG_DIR" ${run_env[@]+"${run_env[@]}"} \
        ${session_env[@]+"${session_env[@]}"} "$program" "$@"
}
