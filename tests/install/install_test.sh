#!/usr/bin/env bash
# install_test.sh CASE BUILD_DIR XPROBE
#   tree:    `cmake --install` into a temporary prefix puts every file in
#            place, and each one is what its readers expect;
#   deb:     `cpack -G DEB` makes a package of those files with its
#            dependencies, which lintian passes without an error or a
#            warning;
#   desktop: the installed desktop entry's command opens the settings dialog
#            (on an Xvfb display of its own).
set -uo pipefail
case_name=${1:?case}
build=${2:?build directory}
xprobe=${3:?path of xprobe}
case_label=install.$case_name
SCREEN_WIDTH=800
SCREEN_HEIGHT=600

# shellcheck source-path=SCRIPTDIR source=../e2e_support/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_support/e2e_lib.sh"
begin_run install-test

need() {
    command -v "$1" >/dev/null || fail "$1 is missing: run tools/setup.sh --tests"
}

# Every file of an installation, relative to its prefix.
installed_files=(
    bin/scurrimps
    bin/zikview
    libexec/xscreensaver/scurrimps
    share/xscreensaver/config/scurrimps.xml
    share/man/man1/scurrimps.1.gz
    share/man/man1/zikview.1.gz
    share/applications/scurrimps.desktop
    share/doc/scurrimps/LICENSE
    share/doc/scurrimps/copyright
    share/doc/scurrimps/changelog.gz
)
# The login lock's PAM service, relative to the sysconfdir.
PAM_SERVICE=pam.d/scurrimps

# xpath EXPRESSION: the expression's value in the installed XML.
xpath() { xmllint --xpath "$1" "$xml" 2>/dev/null; }

# check_pam_service SYSCONFDIR: the service is there and includes the
# system's authentication stack.
check_pam_service() {
    [ -f "$1/$PAM_SERVICE" ] || fail "$1/$PAM_SERVICE is not installed"
    grep -qx '@include common-auth' "$1/$PAM_SERVICE" || fail "$PAM_SERVICE does not include common-auth"
}

check_tree() {
    local prefix=$1 f
    for f in "${installed_files[@]}"; do
        [ -e "$prefix/$f" ] || fail "$f is not installed"
    done
    [ -x "$prefix/bin/scurrimps" ] || fail "bin/scurrimps is not executable"
    [ -x "$prefix/bin/zikview" ] || fail "bin/zikview is not executable"

    # XScreenSaver's hack is the program itself, by a link that stays right
    # wherever the tree is moved.
    local hack=$prefix/libexec/xscreensaver/scurrimps
    if [ -L "$hack" ]; then
        case $(readlink "$hack") in /*) fail "the hack links to an absolute path" ;; esac
    fi
    [ "$(readlink -f "$hack")" = "$(readlink -f "$prefix/bin/scurrimps")" ] ||
        cmp -s "$hack" "$prefix/bin/scurrimps" ||
        fail "libexec/xscreensaver/scurrimps is not the program"
    "$hack" --version | grep -q '^scurrimps ' || fail "the hack does not run"

    # The settings program's description of the hack.
    need xmllint
    xml=$prefix/share/xscreensaver/config/scurrimps.xml
    xmllint --noout "$xml" || fail "scurrimps.xml is not well-formed"
    [ "$(xpath 'string(/screensaver/@name)')" = scurrimps ] || fail "the hack's name is not scurrimps"
    [ "$(xpath 'string(/screensaver/@_label)')" = Scurrimps ] || fail "the hack's label is not Scurrimps"
    [ "$(xpath 'count(/screensaver/command[@arg="--root"])')" = 1 ] || fail "no --root command"
    local slider='/screensaver/number[@type="slider" and @arg="--ziks %"]'
    [ "$(xpath "count($slider)")" = 1 ] || fail "no slider for --ziks %"
    [ "$(xpath "string($slider/@low)")" = 1 ] || fail "the slider does not start at 1"
    [ "$(xpath "string($slider/@high)")" = 30 ] || fail "the slider does not end at 30"
    [ "$(xpath "string($slider/@default)")" = 8 ] || fail "the slider's default is not 8"
    [ -n "$(xpath 'normalize-space(/screensaver/_description)')" ] || fail "no _description"
    # The settings program shows each paragraph on one line, and a long one
    # widens its window to the screen's width: no paragraph longer than the
    # ones of XScreenSaver's own hacks.
    local longest
    longest=$(xpath 'string(/screensaver/_description)' |
        awk 'NF { p = p (p == "" ? "" : " ") $0; next } { if (length(p) > n) n = length(p); p = "" }
             END { if (length(p) > n) n = length(p); print n + 0 }')
    [ "$longest" -le 80 ] || fail "a paragraph of the _description is $longest characters long"

    need desktop-file-validate
    local desktop=$prefix/share/applications/scurrimps.desktop
    desktop-file-validate "$desktop" || fail "scurrimps.desktop does not validate"
    grep -qx 'Exec=scurrimps' "$desktop" || fail "the desktop entry does not open the settings"

    # The manual pages format without a warning, and name every option that
    # the program's --help names.
    need groff
    local page source warnings rendered option
    for page in scurrimps zikview; do
        source=$prefix/share/man/man1/$page.1.gz
        gzip -t "$source" || fail "$page.1.gz is not gzip"
        warnings=$(zcat "$source" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
        rendered=$(zcat "$source" | LC_ALL=C groff -man -Tascii -P-cbu 2>/dev/null)
        for option in $("$prefix/bin/$page" --help | grep -oE '(^|[][ (|,])--?[a-z][a-z-]*' | sed 's/^[^-]*//' |
                        sort -u); do
            grep -qF -- "$option" <<<"$rendered" || fail "$page.1 does not mention $option, which --help names"
        done
    done

    local doc=$prefix/share/doc/scurrimps
    grep -q '^MIT License' "$doc/LICENSE" || fail "LICENSE is not the MIT licence"
    grep -qx 'License: Expat' "$doc/copyright" || fail "copyright does not name the MIT (Expat) licence"
    # the changelog's latest entry is this version
    local version
    version=$("$prefix/bin/scurrimps" --version | sed -n 's/^scurrimps \([^ ]*\).*/\1/p')
    [ "$(zcat "$doc/changelog.gz" | head -n 1)" = "scurrimps ($version) unstable; urgency=medium" ] ||
        fail "the changelog's latest entry is not version $version: $(zcat "$doc/changelog.gz" | head -n 1)"

    # The installed programs run from where they are.
    "$prefix/bin/zikview" --seed 0 --width 64 --height 48 --ziks 1 --ticks 1 --trace >/dev/null ||
        fail "the installed zikview does not run"
}

install_into() {
    cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install failed"; }
}

case_tree() {
    install_into "$work/prefix"
    check_tree "$work/prefix"
    check_pam_service "$work/prefix/etc"
}

case_deb() {
    need dpkg-deb
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
    shopt -s nullglob
    local debs=("$work"/out/scurrimps_*.deb)
    [ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not one"
    local deb=${debs[0]} depends d
    [ "$(dpkg-deb -f "$deb" Package)" = scurrimps ] || fail "the package is not called scurrimps"
    depends=$(dpkg-deb -f "$deb" Depends)
    # the linked libraries, and those opened when first needed
    for d in libx11-6 libc6 libgif7 libxft2 libwayland-client0 libwayland-cursor0 libfreetype6 libfontconfig1 \
        libxkbcommon0 libpam0g; do
        [[ ", $depends," == *", $d"[\ ,]* ]] || fail "the package does not depend on $d: $depends"
    done
    # no error and no warning
    need lintian
    # lintian leaves a cache of its own (mldbm-elf-*) in TMPDIR: the run's folder
    TMPDIR=$work lintian --fail-on error,warning "$deb" \
        >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian finds fault with the package"; }
    dpkg-deb -x "$deb" "$work/root" || fail "the package does not unpack"
    check_tree "$work/root/usr"
    check_pam_service "$work/root/etc"
    dpkg-deb -e "$deb" "$work/control" || fail "the package's control files do not unpack"
    grep -qx "/etc/$PAM_SERVICE" "$work/control/conffiles" || fail "/etc/$PAM_SERVICE is not a conffile"
    [ -z "$(dpkg-deb -c "$deb" | grep -F ./usr/etc)" ] || fail "the package puts files in /usr/etc"
}

# The command line of the entry's Exec key, run as a desktop would run it,
# with the installed bin/ on the PATH.
case_desktop() {
    install_into "$work/prefix"
    local exec
    exec=$(sed -n 's/^Exec=//p' "$work/prefix/share/applications/scurrimps.desktop")
    [ -n "$exec" ] || fail "the desktop entry has no Exec line"
    start_display
    read -r -a command <<<"$exec"
    PATH="$work/prefix/bin:$PATH" "${command[@]}" >"$work/desktop.out" 2>"$work/desktop.err" &
    started+=($!)
    local pid=$!
    local dialog
    dialog=$(wait_window find-name Scurrimps "$pid") || exit 1
    viewable "$dialog" || fail "the settings dialog is not shown"
}

run_case
