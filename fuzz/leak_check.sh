#!/usr/bin/env bash
# The sanitizer build's suppressions let the font library's allocations pass
# and still report ours: the probe, which has both, ends with LeakSanitizer's
# report of its own leak alone.
#
# usage: leak_check.sh LEAK_PROBE (LSAN_OPTIONS as the build's tests have it)
set -uo pipefail
probe=${1:?leak probe}
output=$("$probe" 2>&1 >/dev/null)
code=$?
fail() { echo "FAIL: $*"; echo "$output"; exit 1; }
[ "$code" != 0 ] || fail "the probe's own leak was not reported"
grep -q "Direct leak of 72 byte(s) in 1 object(s)" <<<"$output" || fail "the probe's own leak was not reported"
grep -q "SUMMARY: .* 72 byte(s) leaked in 1 allocation(s)" <<<"$output" ||
    fail "more than the probe's own leak was reported"
grep -Eq "^ +[0-9]+ +[0-9]+ libfontconfig" <<<"$output" ||
    fail "no allocation of the font library was there to suppress"
echo "PASS: only our own leak is reported"
