#!/usr/bin/env bash
# The sanitizer build's leak checking of programs that tests start as child
# processes: usage: test_leak_report.sh LEAKPROBE
# A program that draws text (fontconfig's never-freed cache) passes: the
# build's suppressions are in it. A program that loses blocks of its own
# fails with a report naming the function that lost them, the text library's
# blocks still suppressed beside them.
set -uo pipefail
PROBE="$1"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# Leak checking on, whatever the caller's settings; no outside suppressions.
unset LSAN_OPTIONS
export ASAN_OPTIONS=detect_leaks=1

declare -A err rc
for mode in text leak; do
  err[$mode]="$("$PROBE" "$mode" 2>&1 >/dev/null)"
  rc[$mode]=$?
done
[[ ${rc[text]} -eq 0 ]] || fail "text: exit ${rc[text]}, expected 0: ${err[text]}"
[[ ${rc[leak]} -ne 0 ]] || fail "leak: exit 0, expected a failure: ${err[leak]}"

# mode, text its report must hold, text it must not hold (the text library's
# blocks are listed under "Suppressions used", so the probe did reach them)
while IFS='|' read -r mode must mustnot; do
  [[ -z "$must" || "${err[$mode]}" == *"$must"* ]] || fail "$mode: no '$must' in: ${err[$mode]}"
  [[ -z "$mustnot" || "${err[$mode]}" != *"$mustnot"* ]] || fail "$mode: '$mustnot' in: ${err[$mode]}"
done <<'TABLE'
text|libfontconfig.so|LeakSanitizer
leak|ERROR: LeakSanitizer: detected memory leaks|in Fc
leak|LoseBlocksOnPurpose|
leak|32768 byte(s) leaked in 8 allocation(s)|
TABLE

[[ $failures -eq 0 ]] && echo "leak report: all checks passed"
exit $((failures > 0))
