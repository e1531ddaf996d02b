#!/usr/bin/env bash
# End-to-end checks of bsbtool: usage: test_bsbtool.sh BSBTOOL SHARED_DATA
set -uo pipefail
TOOL="$1"
DATA="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/registry"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# scan: the two NOAA charts' bases and their panels.
out="$("$TOOL" scan "$DATA/bsb" 2>&1)" || fail "scan: $out"
grep -q '^base 19351 ".*" SE=11 NE=11.91 panels: B19351_A B19351_B$' <<<"$out" || fail "19351 base: $out"
grep -q '^base 19347 ' <<<"$out" || fail "19347 base: $out"

# A fresh store; NZ61401.KAP through a documentation file written here.
"$TOOL" create "$WORK/store" >/dev/null || fail "create"
mkdir -p "$WORK/nz"
ln -s "$DATA/bsb/linz_NZ61401/NZ61401.KAP" "$WORK/nz/NZ61401.KAP"
printf 'VER/3.0\r\nCHT/NA=Tasman Bay,NU=NZ61401\r\nCED/SE=20090401,RE=1,ED=04/01/2009\r\nNTM/NE=2014077,ND=04/01/2014\r\nK01/NA=Tasman Bay,NU=NZ61401,TY=BASE,FN=NZ61401.KAP\r\n' \
  >"$WORK/nz/NZ61401.BSB"

# The sample folders lack the first panel of each NOAA chart: the run
# installs the rest, names each missing KAP and ends with the count.
out="$("$TOOL" run "$WORK/store" "$DATA/bsb" "$WORK/nz" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "run with two failed charts exited $rc: $out"
grep -qx "2 charts failed" <<<"$out" || fail "failure count: $out"
grep -q "Reading .*/noaa_19347_Auau-Channel/19347_1.KAP" <<<"$out" || fail "missing KAP not named: $out"
for key in B19347_B B19351_B BNZ61401_A; do
  grep -qx "BSB chart installed: $key" <<<"$out" || fail "$key not installed: $out"
done
for key in B19347_A B19351_A; do
  grep -qx "BSB chart installation failed: $key" <<<"$out" || fail "$key not reported failed: $out"
done
grep -qx "Updated chart directory" <<<"$out" || fail "no directory line: $out"

# The run log holds the run's lines under its heading.
logs=("$WORK"/store/LogBSB/*.log)
[[ ${#logs[@]} -eq 1 && -f "${logs[0]}" ]] || fail "run log: ${logs[*]}"
log="$(tr -d '\r' <"${logs[0]}")"
grep -q "Chart to install: NZ61401" <<<"$log" || fail "log heading: $log"
grep -q $'\tBSB chart installed: BNZ61401_A$' <<<"$log" || fail "log install line: $log"
grep -q $'\tUpdated chart directory$' <<<"$log" || fail "log directory line: $log"

# The directory lists the three charts, NZ61401's source edition as stored.
out="$("$TOOL" directory "$WORK/store" 2>&1)" || fail "directory: $out"
grep -qx "B19351_B SE=11 NE=11.91" <<<"$out" || fail "B19351_B: $out"
grep -qx "BNZ61401_A SE=36385 NE=0.00" <<<"$out" || fail "BNZ61401_A: $out"
grep -qx "3 charts" <<<"$out" || fail "count: $out"

# A second run of the same sources replaces the charts and keeps the log.
out="$("$TOOL" run "$WORK/store" "$DATA/bsb" 2>&1)" && fail "second run exited 0 with failures: $out"
grep -qx "BSB chart installed: B19351_B" <<<"$out" || fail "second run install: $out"

# Every chart installed: exit 0, no count.
out="$("$TOOL" run "$WORK/store" "$WORK/nz" 2>&1)" || fail "a run without failures: $out"
grep -q "failed" <<<"$out" && fail "a run without failures reports one: $out"

# Every chart failed: a KAP without "PLY" records is not installed, nothing
# is moved, and the run exits 1.
mkdir -p "$WORK/noply"
printf 'VER/3.0\r\nCHT/NA=Test,NU=TEST\r\nK01/NA=Test,NU=TEST,TY=BASE,FN=TEST.KAP\r\n' >"$WORK/noply/TEST.BSB"
sed 's/^PLY\//PLX\//' "$DATA/bsb/linz_NZ61401/NZ61401.KAP" >"$WORK/noply/TEST.KAP"
out="$("$TOOL" run "$WORK/store" "$WORK/noply" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "a run of failed charts only exited $rc: $out"
grep -qx "1 chart failed" <<<"$out" || fail "failure count: $out"
grep -qx "The chart was not created" <<<"$out" || fail "not-created cause: $out"
grep -qx "$WORK/noply/TEST.KAP: its 'PLY' records give no outline of a usable area" <<<"$out" ||
  fail "not-created file: $out"
grep -q "Failed to update live folder" <<<"$out" && fail "a chart not created was moved: $out"
[[ ! -e "$WORK/store/charts/BTEST_A.ras" ]] || fail "a chart not created is in the store"

# A store of a later version is refused before any chart.
printf '<metadata>\r\n<versionnumber>3</versionnumber>\r\n</metadata>\r\n' >"$WORK/store/metadata.renc"
out="$("$TOOL" run "$WORK/store" "$DATA/bsb" 2>&1)" && fail "a newer store was run"
[[ "$out" == *"Cannot downgrade renc"*"nNewVersionNumber(2) nOldVersionNumber(3)"* ]] || fail "newer store: $out"

# A folder that is not a store.
mkdir -p "$WORK/plain"
out="$("$TOOL" run "$WORK/plain" "$DATA/bsb" 2>&1)" && fail "a plain folder was run: $out"
[[ -z "$(ls -A "$WORK/plain")" ]] || fail "a refused run wrote into the plain folder"

[[ $failures -eq 0 ]] && echo "bsbtool: all checks passed"
exit $((failures > 0))
