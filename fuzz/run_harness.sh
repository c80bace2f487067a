#!/usr/bin/env bash
# Runs one libFuzzer harness for a fixed number of inputs with a fixed seed,
# so that every run of the test tries the same inputs. The corpus kept in the
# repository is only read: what the run finds goes to a folder that is
# removed afterwards.
#
# usage: run_harness.sh HARNESS CORPUS RUNS ARTIFACT_PREFIX [libFuzzer flags...]
set -euo pipefail
harness=${1:?harness} corpus=${2:?corpus folder} runs=${3:?runs} artifacts=${4:?artifact prefix}
shift 4
found=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$found"' EXIT
"$harness" -runs="$runs" -seed=1 -artifact_prefix="$artifacts" -print_final_stats=1 "$@" \
    "$found" "$corpus"
