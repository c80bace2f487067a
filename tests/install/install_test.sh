#!/usr/bin/env bash
# install_test.sh CASE BUILD_DIR
#   tree: `cmake --install` into a temporary prefix puts every file in place,
#         and each one is what its readers expect;
#   deb:  `cpack -G DEB` makes a package of those files with its dependencies.
set -uo pipefail
case_name=$1
build=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL (install.$case_name): $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null || fail "$1 is missing: run tools/setup.sh --tests"
}

# Every file of an installation, relative to its prefix.
installed_files=(
    bin/scurrimps
    bin/zikview
    libexec/xscreensaver/scurrimps
    share/xscreensaver/config/scurrimps.xml
    share/man/man1/scurrimps.1
    share/man/man1/zikview.1
    share/applications/scurrimps.desktop
    share/doc/scurrimps/LICENSE
)

# xpath EXPRESSION: the expression's value in the installed XML.
xpath() { xmllint --xpath "$1" "$xml" 2>/dev/null; }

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

    need desktop-file-validate
    local desktop=$prefix/share/applications/scurrimps.desktop
    desktop-file-validate "$desktop" || fail "scurrimps.desktop does not validate"
    grep -qx 'Exec=scurrimps' "$desktop" || fail "the desktop entry does not open the settings"

    # The manual pages format without a warning.
    need groff
    local page warnings
    for page in scurrimps zikview; do
        warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$prefix/share/man/man1/$page.1" 2>&1)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    done

    grep -q '^MIT License' "$prefix/share/doc/scurrimps/LICENSE" || fail "LICENSE is not the MIT licence"
}

case $case_name in
tree)
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install failed"; }
    check_tree "$work/prefix"
    ;;
deb)
    need dpkg-deb
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
    shopt -s nullglob
    debs=("$work"/out/scurrimps_*.deb)
    [ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not one"
    deb=${debs[0]}
    [ "$(dpkg-deb -f "$deb" Package)" = scurrimps ] || fail "the package is not called scurrimps"
    depends=$(dpkg-deb -f "$deb" Depends)
    for d in libx11-6 libxft2 libc6 libstdc++6; do
        [[ ", $depends," == *", $d"[\ ,]* ]] || fail "the package does not depend on $d: $depends"
    done
    dpkg-deb -x "$deb" "$work/root" || fail "the package does not unpack"
    check_tree "$work/root/usr"
    ;;
*)
    fail "unknown case"
    ;;
esac
echo "PASS (install.$case_name)"
