#!/usr/bin/env bash
# The command lines of every tool: "--help" prints the usage and exits 0, a
# wrong call prints it on standard error and exits 2, and a failure is
# reported on standard error with its text and the file behind it, exit 1.
# usage: test_tool_calls.sh ARCSTOOL BSBTOOL GEOTIFFTOOL SENCTOOL VPFTOOL S57DRAW CLIENT DRAWCLIENT REGISTER
set -uo pipefail
declare -A TOOL=([arcstool]="$1" [bsbtool]="$2" [geotifftool]="$3" [senctool]="$4" [vpftool]="$5"
                 [s57draw]="$6" [chartcom_client]="$7" [chartcom_drawclient]="$8")
REGISTER="$9"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/registry" QV_REGISTRY_MACHINE_DIR="$WORK/machine"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs TOOL ARGS... (the words of one text, @W@ standing for the work
# folder) and keeps its exit code, standard output and standard error.
call() {
  local tool="$1" words="${2//@W@/$WORK}"
  local -a args=()
  [[ -n "$words" ]] && read -r -a args <<<"$words"
  "${TOOL[$tool]}" "${args[@]}" >"$WORK/out" 2>"$WORK/err"
  rc=$?
  out="$(<"$WORK/out")"
  err="$(<"$WORK/err")"
}

for tool in "${!TOOL[@]}"; do
  call "$tool" "--help"
  [[ $rc -eq 0 && "$out" == "usage: $tool "* && -z "$err" ]] ||
    fail "$tool --help: exit $rc, output '$out', errors '$err'"
done

# tool | a wrong call (no arguments, an unknown command, a command short of
# its arguments, a bad option)
while IFS='|' read -r tool words; do
  call "$tool" "$words"
  [[ $rc -eq 2 && "$err" == *"usage: $tool "* && -z "$out" ]] ||
    fail "$tool $words: exit $rc, output '$out', errors '$err', expected the usage and exit 2"
done <<'TABLE'
arcstool|
arcstool|install @W@/store
arcstool|run @W@/store
bsbtool|
bsbtool|scan
bsbtool|run --scale @W@/store
geotifftool|
geotifftool|run --dpi 0 @W@/store @W@/image.tif
senctool|
senctool|import @W@/senc
senctool|hwid extra
vpftool|
vpftool|tables @W@
vpftool|walk @W@ --zoom many
s57draw|
s57draw|@W@/senc
s57draw|@W@/senc @W@/out.png --palette NOON
chartcom_client|@W@/lib.so extra
chartcom_client|s57manager
chartcom_client|--version
chartcom_drawclient|
chartcom_drawclient|s57vpf @W@/venc
TABLE

# What the failures read: a store, an SDK registered in the test's own
# settings, a Chart and Update CD pair and damaged copies of its Update CD.
"${TOOL[arcstool]}" create "$WORK/store" >/dev/null || fail "arcstool create"
"${TOOL[arcstool]}" make-cd "$WORK/cds" >/dev/null || fail "arcstool make-cd"
"$REGISTER" >/dev/null || fail "registering the SDK"
for damage in truncated nocat noptr; do
  cp -r "$WORK/cds/WK20_18" "$WORK/$damage"
done
truncate -s 500 "$WORK/truncated/CHARTCAT/CHART.CAT"
rm "$WORK/nocat/CHARTCAT/CHART.CAT" "$WORK/noptr/CHARTCAT/CHART.PTR"
touch "$WORK/afile"

# tool | a call that fails | what the report names
while IFS='|' read -r tool words expected; do
  call "$tool" "$words"
  expected="${expected//@W@/$WORK}"
  [[ $rc -eq 1 && "$err" == "$tool: "* && "$err" == *"$expected"* && "$err" != *"nknown exception"* ]] ||
    fail "$tool $words: exit $rc, errors '$err', expected exit 1 and '$expected'"
done <<'TABLE'
arcstool|run @W@/store @W@/truncated|An attempt was made to access @W@/truncated/CHARTCAT/CHART.CAT past its end.
arcstool|run @W@/store @W@/nocat|@W@/nocat/CHARTCAT/CHART.CAT was not found.
arcstool|run @W@/store @W@/noptr|@W@/noptr/CHARTCAT/CHART.PTR was not found.
arcstool|create @W@/afile/store|Unable to create folder - @W@/afile already exists and is not a folder
bsbtool|create @W@/afile/store|Unable to create folder - @W@/afile already exists and is not a folder
senctool|directory @W@/none|No S57 chart folder found - @W@/none/
vpftool|table @W@/none|@W@/none is not a readable VPF table
s57draw|@W@/none @W@/none.png|Not a valid SENC - sfn.Path_Senc()(@W@/none/)
chartcom_client|s57query @W@/none|Not a valid SENC - COM problem: HRESULT = 0x80004005
chartcom_drawclient|s57vpf @W@/none @W@/none @W@/out|Not a valid VPF chart folder - COM problem
TABLE

# An image that cannot be read is one failed chart of the run: it is named
# with its file, the run goes on with the others and ends with exit 1.
"${TOOL[bsbtool]}" create "$WORK/gstore" >/dev/null 2>&1
call geotifftool "run @W@/gstore @W@/none.tif"
[[ $rc -eq 1 && "$out" == *"Opening TIFF file $WORK/none.tif"* && "$err" == *"1 chart failed"* ]] ||
  fail "geotifftool run with a missing image: exit $rc, output '$out', errors '$err'"

# The damaged CDs changed nothing in the store.
out="$("${TOOL[arcstool]}" directory "$WORK/store" 2>&1)"
[[ "$out" == "0 charts" ]] || fail "the store after the damaged CDs: $out"

[[ $failures -eq 0 ]] && echo "tool command lines: all checks passed"
exit $((failures > 0))
