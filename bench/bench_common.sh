# What the bench scripts share (sourced, not run): figures of a process and
# of its whole tree from /proc, and the medians of rounds.

run_ns() { awk '{ print $1 }' "/proc/$1/schedstat" 2>/dev/null || echo 0; }
status_field() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# The process and every process below it (a lock's holder and its module).
tree_pids() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do tree_pids "$child"; done
}
# tree_sum PID FIGURE [ARG]: FIGURE (run_ns, status_field) summed over the tree.
tree_sum() {
    local pid total=0 value
    for pid in $(tree_pids "$1"); do
        value=$($2 "$pid" ${3:+"$3"})
        total=$((total + ${value:-0}))
    done
    echo "$total"
}
# Ends the process in $client_pid, and what it started.
stop_client() {
    local pids
    pids=$(tree_pids "$client_pid")
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
}
# median VALUES...: of numbers, one an argument or one a line.
median() {
    printf '%s\n' "$@" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# spread UNIT VALUES...: "median [lowest, highest]" of the values, shown as
# UNIT: s (nanoseconds shown in seconds), x (a ratio), ms, or n (a count).
spread() {
    local unit=$1
    shift
    printf '%s\n' "$@" | sort -g | awk -v u="$unit" '{ v[NR] = u == "s" ? $1 / 1e9 : $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        f = u == "s" ? "%.3f" : u == "x" ? "%.2f" : u == "ms" ? "%.1f" : "%d"
        printf f " [" f ", " f "]\n", m, v[1], v[NR] }'
}
