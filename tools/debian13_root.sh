#!/usr/bin/env bash
# The Debian 13 root that the tests also run in: the compositors people run
# today (sway 1.10, labwc 0.8), gcc 14, clang 19 and libwayland 1.23, beside
# the machine's own. Made once with debootstrap from the Debian mirror that
# this machine's apt uses, kept outside the checkout, and used by the test
# command with the checkout mounted at its own path inside.
#   usage: tools/debian13_root.sh make            make it (again, if half made)
#          tools/debian13_root.sh run COMMAND...  COMMAND in it, in the checkout
# SCURRIMPS_DEBIAN13_ROOT names another place for it. Needs root (or sudo).
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd -P)
root=${SCURRIMPS_DEBIAN13_ROOT:-/var/cache/scurrimps/debian13}
# written last: a root without it was left half made, and is made again
stamp=$root/.made
# written once debootstrap is done: tools/setup.sh makes no root inside it
marker=$root/etc/scurrimps-test-root

fail() {
    echo "debian13 root: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "making and entering $root needs root, and there is no sudo"
    exec sudo -- env SCURRIMPS_DEBIAN13_ROOT="$root" "$0" "$@"
fi

# The URI of the Debian archive that apt's sources name for this machine's
# own release (deb822 .sources files or one-line .list ones).
debian_mirror() {
    local codename file line key value uris="" suites="" types=""
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 1
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        # deb [OPTIONS] URI SUITE COMPONENT...
        while IFS= read -r line; do
            [[ $line =~ ^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+([^[:space:]]+) ]] || continue
            [ "${BASH_REMATCH[3]}" = "$codename" ] && { echo "${BASH_REMATCH[2]}"; return 0; }
        done <"$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # stanzas of "Key: value" lines, a blank line between them
        while IFS= read -r line || [ -n "$line" ]; do
            if [[ $line =~ ^([A-Za-z-]+):[[:space:]]*(.*)$ ]]; then
                key=${BASH_REMATCH[1],,}
                value=${BASH_REMATCH[2]}
                case $key in
                    types) types=" $value " ;;
                    uris) uris=$value ;;
                    suites) suites=" $value " ;;
                    enabled) [ "${value,,}" = no ] && types="" ;;
                esac
                continue
            fi
            [[ $line =~ ^[[:space:]]*$ ]] || continue
            if [[ $types == *" deb "* && $suites == *" $codename "* && -n $uris ]]; then
                echo "${uris%% *}"
                return 0
            fi
            types="" uris="" suites=""
        done < <(cat "$file"; echo)
    done
    return 1
}

# Nothing may be mounted below the root when it is removed.
mounted_below() { findmnt -rn -o TARGET | grep -q "^$root/"; }

# inside COMMAND...: COMMAND in the root, in a mount namespace of its own, so
# that whatever is mounted for it goes when it ends, however it ends: /proc,
# /sys and /dev of the machine (rbind, rslave), a /tmp of its own, the
# checkout at its own path.
inside() {
    unshare --mount --propagation private -- "$0" __mounted "$@"
}

mounted() {
    local dir
    trap 'umount -R -l "$root/proc" "$root/sys" "$root/dev" "$root/tmp" 2>/dev/null || true' EXIT
    for dir in proc sys dev; do
        mount --rbind "/$dir" "$root/$dir"
        mount --make-rslave "$root/$dir"
    done
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    if [ "$checkout" != / ]; then
        mkdir -p "$root$checkout"
        mount --bind "$checkout" "$root$checkout"
    fi
    # apt needs the machine's resolver to reach the mirror
    cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    local status=0
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c 'cd "$1" && shift && exec "$@"' bash "$checkout" "$@" || status=$?
    return "$status"
}

bootstrap() {
    local mirror
    command -v debootstrap >/dev/null || fail "debootstrap is missing: run tools/setup.sh --tests"
    mirror=$(debian_mirror) || fail "apt's sources name no Debian mirror for this machine's release"
    if [ -e "$root" ]; then
        echo "debian13 root: $root was left half made; making it again" >&2
        mounted_below && fail "something is still mounted below $root; unmount it first"
        rm -rf --one-file-system "$root"
    fi
    mkdir -p "$root"
    echo "debian13 root: making $root from $mirror" >&2
    # in a namespace of its own too: what debootstrap mounts goes with it
    # the least of a system: tools/setup.sh --tests, run inside, installs
    # the rest, the compositors among it
    unshare --mount --propagation private -- debootstrap --variant=minbase trixie "$root" "$mirror" >&2 ||
        fail "debootstrap could not make $root (its log: $root/debootstrap/debootstrap.log)"
    # no service starts while packages are installed in it
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    echo "The Debian 13 root of Scurrimps' tests (tools/debian13_root.sh)" >"$marker"
}

make_root() {
    mkdir -p "$(dirname "$root")"
    # one maker at a time; a root is made again only while nobody uses it
    exec 8>"$root.make.lock"
    flock -x 8
    if [ ! -e "$stamp" ]; then
        exec 9>"$root.lock"
        flock -x 9
        [ -e "$stamp" ] || bootstrap
        flock -u 9
    fi
    exec 9>"$root.lock"
    flock -s 9
    inside tools/setup.sh --tests || fail "tools/setup.sh --tests failed inside $root"
    # the font cache as the packages leave it there lacks directories, and
    # the tests' user, who cannot write one, gets a line of fontconfig's
    # error on every program's output
    inside fc-cache -s || fail "fc-cache failed inside $root"
    [ -e "$stamp" ] || date -u >"$stamp"
}

run_in_root() {
    [ -e "$stamp" ] || fail "$root is not made: run tools/setup.sh --tests"
    exec 9>"$root.lock"
    flock -s 9
    inside "$@"
}

case "${1-}" in
    make) make_root ;;
    run) shift; [ $# -gt 0 ] || fail "run what?"; run_in_root "$@" ;;
    __mounted) shift; mounted "$@" ;;
    *) echo "usage: tools/debian13_root.sh make | run COMMAND..." >&2; exit 2 ;;
esac
