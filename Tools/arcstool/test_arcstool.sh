#!/usr/bin/env bash
# End-to-end checks of arcstool: usage: test_arcstool.sh ARCSTOOL
set -uo pipefail
TOOL="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/registry"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

"$TOOL" create "$WORK/store" >/dev/null || fail "create"
"$TOOL" make-cd "$WORK/cds" >/dev/null || fail "make-cd"

# Without the Chart CD: the charts on it are marked out of date, the chart on
# the Update CD is installed, the catalogue entries are written.
out="$("$TOOL" run "$WORK/store" "$WORK/cds/WK20_18" 2>&1)" || fail "run without RC1: $out"
grep -qx "Required CD RC1 2018-03-01" <<<"$out" || fail "required CD: $out"
grep -qx "No CD given for RC1: skipped" <<<"$out" || fail "RC1 not skipped: $out"
grep -qx $'1267\tMarked as out of date (chart has been re-issued)' <<<"$out" || fail "1267 not marked: $out"
grep -q $'^5011\tReplaced catalogue entry with full chart issued 3/1/2018' <<<"$out" || fail "5011: $out"
grep -qx "2 charts marked as out of date. These can be corrected later when the required CDs are available." \
  <<<"$out" || fail "summary: $out"
out="$("$TOOL" directory "$WORK/store" 2>&1)" || fail "directory: $out"
grep -qx "1267 issued=2018-03-01 corrected=2018-05-10 notice=02050 of 2018 catalogue needs RC1" <<<"$out" || fail "1267: $out"
grep -qx "5011 issued=2018-03-01 corrected=- notice=01234 of 2018 full" <<<"$out" || fail "5011 in directory: $out"
[[ -f "$WORK/store/admiralty.gnm" ]] || fail "no general notices file"

# With it: installed and updated.
out="$("$TOOL" run "$WORK/store" "$WORK/cds/WK20_18" "$WORK/cds/RC1" 2>&1)" || fail "run with RC1: $out"
grep -qx "Installing ARCS charts issued up to RC1 (3/1/2018)" <<<"$out" || fail "RC1 install: $out"
grep -qx $'1267\tUpdated to 5/10/2018. 1 specific T&P Notices to Mariners' <<<"$out" || fail "1267 update: $out"
grep -qx "2 charts installed (new or re-issued). 1 of these was then updated." <<<"$out" || fail "summary 2: $out"
grep -q "The ARCS General Notices" <<<"$out" && fail "the same notices copied again: $out"
out="$("$TOOL" directory "$WORK/store" 2>&1)" || fail "directory 2: $out"
grep -qx "1267 issued=2018-03-01 corrected=2018-05-10 notice=02050 of 2018 full" <<<"$out" || fail "1267 after: $out"
grep -qx "4 charts" <<<"$out" || fail "count: $out"

# The run log holds the plan and the run's lines.
logs=("$WORK"/store/LogARCS/*.log)
[[ ${#logs[@]} -eq 1 && -f "${logs[0]}" ]] || fail "run log: ${logs[*]}"
log="$(tr -d '\r' <"${logs[0]}")"
grep -q "1267 RC1 Install new chart" <<<"$log" || fail "log heading: $log"
grep -q $'\tPortfolio management summary:$' <<<"$log" || fail "log summary: $log"

# Nothing left to do.
out="$("$TOOL" run "$WORK/store" "$WORK/cds/WK20_18" "$WORK/cds/RC1" 2>&1)" || fail "third run: $out"
[[ "$(grep -A1 '^Portfolio management summary:$' <<<"$out" | tail -1)" == "Run log "* ]] ||
  fail "third run did something: $out"

# A Chart CD is no Update CD.
out="$("$TOOL" run "$WORK/store" "$WORK/cds/RC1" 2>&1)" && fail "a Chart CD was run"
[[ "$out" == *"Not a valid ARCS Update CD"* ]] || fail "chart CD as update: $out"

# An Update CD without the text of a notice it lists: the chart fails, the
# summary names it and the file, and the run ends non-zero.
cp -r "$WORK/cds" "$WORK/cds-missing"
notice="$(find "$WORK/cds-missing/WK20_18" -iname '18_02050.txt')"
[[ -n "$notice" ]] && rm "$notice" || fail "no notice file to remove"
"$TOOL" create "$WORK/store-missing" >/dev/null || fail "create 2"
out="$("$TOOL" run "$WORK/store-missing" "$WORK/cds-missing/WK20_18" "$WORK/cds-missing/RC1" 2>&1)" &&
  fail "a run with a failed chart ended with 0: $out"
grep -qx "1 chart was not installed/updated because of an error." <<<"$out" || fail "failed count: $out"
grep -q "^    1267: Unable to open file (.*18_02050.txt" <<<"$out" || fail "failed chart not named: $out"

[[ $failures -eq 0 ]] && echo "arcstool: all checks passed"
exit $((failures > 0))
