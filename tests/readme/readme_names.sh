#!/usr/bin/env bash
# Every source file that a page of documentation names in `backquotes` is in
# the tree: a path (`platform/x11/x11_events.cpp`) where it says, a bare
# name (`holder.cpp`) somewhere in it. Paths on the system (/etc/..., ~/...)
# and the files that a build or an install makes are no sources of ours.
#
# usage: readme_names.sh PAGE ROOT
set -uo pipefail

page=${1:?page}
root=${2:?root of the tree}

missing=0
while read -r name; do
    case $name in
    /* | '~'* | '$'* | build*/* | *'*'*) continue ;;
    esac
    if [[ $name == */* ]]; then
        [ -e "$root/$name" ] && continue
    elif [ -n "$(find "$root" -path "$root/build*" -prune -o -name "$name" -print -quit)" ]; then
        continue
    fi
    echo "$page names $name, which is not in the tree" >&2
    missing=1
done < <(grep -o '`[^`]*`' "$page" | tr -d '`' | tr ' ' '\n' |
    grep -E '^[A-Za-z0-9_.~$/*-]+\.(cpp|h|c|sh|cmake)$|(^|/)CMakeLists\.txt$' | sort -u)
exit "$missing"
