#!/bin/bash
# Takes the README's pictures of the dialogs from the real program on an
# Xvfb of its own (no window manager: every dialog draws its own frame):
# the configuration dialog, the change-password dialog, a message box, the
# help window, the unlock prompt and the wrong-password notice, each cropped
# to its window (xwd and netpbm), as OUTPUT_DIR/look-*.png.
# usage: tools/dialog_pictures.sh SCURRIMPS OUTPUT_DIR [SCALE]
set -u
program=$(realpath "${1:?path of scurrimps}")
out=$(realpath "${2:?output folder}")
scale=${3:-1}
mkdir -p "$out"
work=$(mktemp -d /tmp/scurrimps-pictures.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 $((640 * scale))x$((480 * scale))x24 -nolisten tcp -wr -noreset \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/displayfd")"
export SCURRIMPS_CONFIG_DIR="$work/config" SCURRIMPS_SCALE=$scale SCURRIMPS_BACKEND=x11
mkdir -p "$SCURRIMPS_CONFIG_DIR"
unset WAYLAND_DISPLAY

# window NAME [OLD...]: the id of a viewable window of that name that is
# none of the OLD ones, waited for.
window() {
    local name=$1 id
    shift
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null); do
            [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    echo "no window '$name'" >&2
    return 1
}

# shoot WINDOW NAME: the screen cropped to the window, as NAME.png.
shoot() {
    local X Y WIDTH HEIGHT
    sleep 0.5
    read -r X Y WIDTH HEIGHT < <(xwininfo -id "$1" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
             /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')
    xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" |
        pnmtopng -compression 9 >"$out/$2.png" 2>/dev/null
    echo "$out/$2.png"
}

# The configuration dialog, with the password box checked, and what it opens.
"$program" /c >"$work/config.log" 2>&1 &
pids+=($!)
config=$(window Scurrimps) || exit 1
xdotool key --window "$config" alt+p
shoot "$config" look-settings
xdotool key alt+s
change=$(window "Change Password") || exit 1
shoot "$change" look-change-password
xdotool key F1
help=$(window "Scurrimps Help") || exit 1
shoot "$help" look-help
xdotool key Escape
sleep 0.5
# A message box: the new password typed differently the second time.
xdotool type abc; xdotool key Tab; xdotool type abd; xdotool key Return
box=$(window "Change Password" "$change") || exit 1
shoot "$box" look-message-box
xdotool key Return; sleep 0.3; xdotool key Escape; sleep 0.3; xdotool key Escape
wait "${pids[-1]}"

# The unlock prompt and the wrong-password notice over the saver.
printf '[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n' \
    >"$SCURRIMPS_CONFIG_DIR/control.ini"
"$program" /s >"$work/saver.log" 2>&1 &
pids+=($!)
sleep 2
xdotool key a
prompt=$(window Scurrimps) || exit 1
shoot "$prompt" look-unlock-prompt
xdotool type wrong; xdotool key Return
notice=$(window Scurrimps "$prompt") || exit 1
shoot "$notice" look-wrong-password
