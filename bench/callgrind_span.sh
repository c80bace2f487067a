# Instructions a tick under callgrind, for the bench scripts (sourced, not
# run). The figure is the machine's load-free one: a program executes the
# same instructions for a tick however busy the machine is, so it compares
# across runs and machines where CPU time does not.
#
# callgrind_span DIR SETTLE SECONDS PROGRAM ARGS...
#   starts PROGRAM under callgrind (its children too), zeroes the counts once
#   SETTLE seconds of start-up are over, dumps them SECONDS later, ends it,
#   and leaves in DIR the dumps of that span alone, one per process.
# callgrind_ticks DIR FUNCTION
#   prints "instructions calls": the span's instructions over every process
#   in DIR and how many times FUNCTION (a name as callgrind shows it, up to
#   its parameters) was called in it.
# callgrind_top DIR COUNT
#   the COUNT functions of the largest self cost in the span, as
#   callgrind_annotate prints them, for each process.

callgrind_span() {
    local dir=$1 settle=$2 seconds=$3 pid
    shift 3
    mkdir -p "$dir"
    rm -f "$dir"/callgrind.out.*
    valgrind --tool=callgrind --trace-children=yes --dump-instr=${CALLGRIND_INSTR:-no} \
        --callgrind-out-file="$dir/callgrind.out.%p" "$@" >"$dir/program.log" 2>&1 &
    pid=$!
    sleep "$settle"
    callgrind_control -z "$pid" >/dev/null 2>&1 || true
    # the children (a lock's module) have pids of their own
    for child in $(pgrep -P "$pid"); do callgrind_control -z "$child" >/dev/null 2>&1 || true; done
    sleep "$seconds"
    callgrind_control -d "$pid" >/dev/null 2>&1 || true
    for child in $(pgrep -P "$pid"); do callgrind_control -d "$child" >/dev/null 2>&1 || true; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # keep the span's dumps (NAME.PID.1); the ones written at exit count from the zero
    # too but run past the span
    find "$dir" -name 'callgrind.out.*' ! -name 'callgrind.out.*.1' -delete
}

callgrind_ticks() {
    local dir=$1 function=$2
    awk -v target="$function" '
        FNR == 1 { cfn = "" }
        /^summary:/ { total += $2 }
        /^c?fn=/ {
            line = $0
            kind = substr(line, 1, index(line, "=") - 1)
            rest = substr(line, index(line, "=") + 1)
            name = rest
            if (match(rest, /^\([0-9]+\)/)) {
                id = FILENAME ":" substr(rest, 2, RLENGTH - 2)
                name = substr(rest, RLENGTH + 2)
                if (name != "") names[id] = name; else name = names[id]
            }
            if (kind == "cfn") cfn = name
        }
        /^calls=/ {
            split(substr($0, 7), f, " ")
            if (index(cfn, target "(") == 1 || cfn == target || index(cfn, "::" target "(") > 0) calls += f[1]
        }
        END { printf "%d %d\n", total, calls }
    ' "$dir"/callgrind.out.*
}

callgrind_top() {
    local dir=$1 count=$2 file
    for file in "$dir"/callgrind.out.*; do
        # a function that was running when the counts were zeroed (main and
        # what lies below it) shows the whole span as its own: left out
        callgrind_annotate --threshold=100 "$file" 2>/dev/null | grep '%)' | grep -v '(100.0%)' |
            grep -v 'PROGRAM TOTALS' | head -n "$count"
    done
}
