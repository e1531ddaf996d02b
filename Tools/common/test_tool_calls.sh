#!/usr/bin/env bash
# The command lines of every tool: "--help" prints the usage and exits 0, a
# wrong call (an unknown option anywhere, a bad number, a word too many or
# too few) prints it on standard error, does nothing and exits 2, and a
# failure (a missing or wrong place among them) is reported on standard
# error with its text and the place behind it, never a source file of ours,
# exit 1.
# usage: test_tool_calls.sh ARCSTOOL BSBTOOL GEOTIFFTOOL SENCTOOL VPFTOOL S57DRAW CLIENT DRAWCLIENT REGISTER
#                           VENCTOOL QVDEMO ENCCOMCLIENT
set -uo pipefail
declare -A TOOL=([arcstool]="$1" [bsbtool]="$2" [geotifftool]="$3" [senctool]="$4" [vpftool]="$5"
                 [s57draw]="$6" [chartcom_client]="$7" [chartcom_drawclient]="$8" [chartcom_register]="$9"
                 [venctool]="${10}" [qvdemo]="${11}" [enccomclient]="${12}")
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

# What the calls read: a raster store, a SENC, an SDK registered in the
# test's own settings, a Chart and Update CD pair and damaged copies of its
# Update CD, a file and a folder that is no store of any kind.
"${TOOL[arcstool]}" create "$WORK/store" >/dev/null || fail "arcstool create"
"${TOOL[arcstool]}" make-cd "$WORK/cds" >/dev/null || fail "arcstool make-cd"
"${TOOL[senctool]}" create "$WORK/senc" >/dev/null || fail "senctool create"
"${TOOL[chartcom_register]}" >/dev/null || fail "registering the SDK"
for damage in truncated nocat noptr; do
  cp -r "$WORK/cds/WK20_18" "$WORK/$damage"
done
truncate -s 500 "$WORK/truncated/CHARTCAT/CHART.CAT"
rm "$WORK/nocat/CHARTCAT/CHART.CAT" "$WORK/noptr/CHARTCAT/CHART.PTR"
touch "$WORK/afile"
mkdir -p "$WORK/plain" "$WORK/rel" "$WORK/kaps"
# Charts as they are often shipped: KAP files without the .BSB file that
# names them (only listed, never read).
touch "$WORK/kaps/12205_1.KAP" "$WORK/kaps/12205_2.kap"
mkdir -p "$WORK/notes" && touch "$WORK/notes/README.TXT"

# tool | a wrong call (no arguments, an unknown command or option, a command
# short of its arguments or with one too many, a bad number)
while IFS='|' read -r tool words; do
  call "$tool" "$words"
  [[ $rc -eq 2 && "$err" == *"usage: $tool "* && -z "$out" ]] ||
    fail "$tool $words: exit $rc, output '$out', errors '$err', expected the usage and exit 2"
done <<'TABLE'
arcstool|
arcstool|install @W@/store
arcstool|run @W@/store
arcstool|create @W@/store2 @W@/store3
arcstool|run --bogus @W@/store @W@/cds/WK20_18 @W@/cds/RC1
arcstool|run @W@/store @W@/cds/WK20_18 @W@/cds/RC1 --bogus
arcstool|run @W@/store -x @W@/cds/WK20_18 @W@/cds/RC1
arcstool|run --retain-days x @W@/store @W@/cds/WK20_18 @W@/cds/RC1
arcstool|run --retain-days fourteen @W@/store @W@/cds/WK20_18 @W@/cds/RC1
arcstool|run --retain-days -5 @W@/store @W@/cds/WK20_18 @W@/cds/RC1
arcstool|run --retain-days 14days @W@/store @W@/cds/WK20_18 @W@/cds/RC1
arcstool|run @W@/store @W@/cds/WK20_18 @W@/cds/RC1 --retain-days
arcstool|directory --bogus @W@/store
bsbtool|
bsbtool|scan
bsbtool|run --scale @W@/store
bsbtool|run @W@/store --antialiasing @W@/cds
bsbtool|scan -r @W@/cds
bsbtool|directory @W@/store @W@/store
geotifftool|
geotifftool|run --dpi 0 @W@/store @W@/image.tif
geotifftool|run --dpi x @W@/store @W@/image.tif
geotifftool|run --dpi -200 @W@/store @W@/image.tif
geotifftool|run --dpi 200.5 @W@/store @W@/image.tif
geotifftool|run @W@/store @W@/image.tif --dpi 1e3
geotifftool|run @W@/store @W@/image.tif --dpl 300
geotifftool|directory @W@/store --all
senctool|
senctool|import @W@/senc
senctool|hwid extra
senctool|import --bogus @W@/senc @W@/cds
senctool|import @W@/senc @W@/cds --bogus
senctool|create relative-senc
senctool|create -1
senctool|update @W@/senc UKHO
senctool|service http://127.0.0.1/svc
senctool|service not-a-url
senctool|service https://
senctool|service /svc/only/a/path
vpftool|
vpftool|tables @W@
vpftool|walk @W@ --zoom many
vpftool|table --bogus
vpftool|features @W@/cds --all
vpftool|hits @W@ --at 1,2 --zoomx 3
vpftool|library @W@
s57draw|
s57draw|@W@/senc
s57draw|@W@/senc @W@/out.png --palette NOON
s57draw|--bogus
s57draw|@W@/senc @W@/out.png --bogus
s57draw|@W@/senc @W@/out.png -x
s57draw|@W@/senc @W@/out.png --cell
venctool|
venctool|list
venctool|install --bogus @W@/venc @W@/cds
venctool|updater @W@/afile @W@/afile
qvdemo|--bogus
qvdemo|--senc
qvdemo|--renc @W@/store
qvdemo|@W@/cds @W@/out extra
enccomclient|
enccomclient|install @W@/senc
enccomclient|install --bogus @W@/senc @W@/cds
chartcom_client|@W@/lib.so extra
chartcom_client|s57manager
chartcom_client|--version
chartcom_client|s57query --bogus
chartcom_client|s57query @W@/senc --bogus
chartcom_client|s57manager @W@/senc extra
chartcom_client|routecheck --bogus
chartcom_client|palette extra
chartcom_drawclient|
chartcom_drawclient|s57vpf @W@/venc
chartcom_drawclient|s57vpf --bogus @W@/cds @W@/senc @W@/out
chartcom_drawclient|rasdraw @W@/store D1 x 0 10 10 @W@/d.png
chartcom_drawclient|rasdraw @W@/store D1 0 0 0 10 @W@/d.png
chartcom_drawclient|rasdraw @W@/store D1 0 0 10 10 @W@/d.png 9
chartcom_register|--bogus
chartcom_register|@W@/a.so @W@/b.so
TABLE

# A bad number ran nothing: the store holds no chart of the CDs.
out="$("${TOOL[arcstool]}" directory "$WORK/store" 2>&1)"
[[ "$out" == "0 charts" ]] || fail "the store after the refused runs: $out"
# A refused create made nothing in the current folder.
[[ -z "$(ls -A "$WORK/rel")" && ! -e "$WORK/relative-senc" ]] || fail "a refused create made a SENC"

# Reads "tool | a call that fails | what the report names" lines: each call
# exits 1 with the report on standard error.
expect_failures() {
  while IFS='|' read -r tool words expected; do
    call "$tool" "$words"
    expected="${expected//@W@/$WORK}"
    [[ $rc -eq 1 && "$err" == "$tool: "* && "$err" == *"$expected"* && "$err" != *"nknown exception"* ]] ||
      fail "$tool $words: exit $rc, errors '$err', expected exit 1 and '$expected'"
    [[ ! "$err" =~ [A-Za-z_]+\.(cpp|h)\([0-9]+\) ]] || fail "$tool $words: a source file in '$err'"
  done
}

# tool | a call that fails | what the report names
expect_failures <<'TABLE'
arcstool|run @W@/store @W@/truncated|An attempt was made to access @W@/truncated/CHARTCAT/CHART.CAT past its end.
arcstool|run @W@/store @W@/nocat|@W@/nocat/CHARTCAT/CHART.CAT was not found.
arcstool|run @W@/store @W@/noptr|@W@/noptr/CHARTCAT/CHART.PTR was not found.
arcstool|run @W@/store @W@/none|Folder not found - @W@/none
arcstool|run @W@/store @W@/cds/WK20_18 @W@/no/such/rc1|Folder not found - @W@/no/such/rc1
arcstool|create @W@/afile/store|Unable to create folder - @W@/afile already exists and is not a folder
arcstool|directory @W@/none|Folder not found - @W@/none
arcstool|directory @W@/plain|No raster chart folder found - @W@/plain/
bsbtool|create @W@/afile/store|Unable to create folder - @W@/afile already exists and is not a folder
bsbtool|scan @W@/none|Folder not found - @W@/none
bsbtool|scan @W@/afile|Not a folder - @W@/afile
bsbtool|run @W@/store @W@/none|Folder not found - @W@/none
bsbtool|run @W@/store @W@/afile|Not a folder - @W@/afile
bsbtool|directory @W@/none|Folder not found - @W@/none
bsbtool|directory @W@/plain|No raster chart folder found - @W@/plain/
geotifftool|directory @W@/none|Folder not found - @W@/none
geotifftool|directory @W@/afile|Not a folder - @W@/afile
geotifftool|directory @W@/plain|No raster chart folder found - @W@/plain/
senctool|directory @W@/none|No S57 chart folder found - @W@/none/
senctool|import @W@/senc @W@/none|File or folder not found - @W@/none
senctool|cellfile @W@/senc @W@/none.000|File not found - @W@/none.000
senctool|list @W@/none|File or folder not found - @W@/none
senctool|list @W@/plain|Not a valid source of S57 data - @W@/plain
senctool|catalogue @W@/none|Folder not found - @W@/none
vpftool|table @W@/none|@W@/none is not a readable VPF table
vpftool|features @W@/none|Folder not found - @W@/none
vpftool|features @W@/none/lib/cov|Folder not found - @W@/none/lib/cov
vpftool|venc @W@/none|@W@/none is not a VENC
vpftool|walk @W@/none --all|@W@/none is not a VENC
s57draw|@W@/none @W@/none.png|Not a valid SENC - sfn.Path_Senc()(@W@/none/)
s57draw|@W@/senc @W@/none/out.png|cannot write @W@/none/out.png
venctool|list @W@/none|Not a valid DNC Chart Folder - @W@/none/
venctool|install @W@/venc @W@/none|File or folder not found - @W@/none
venctool|update @W@/venc @W@/none|File or folder not found - @W@/none
venctool|updater @W@/none|File not found - @W@/none
venctool|updater @W@/plain|Not a file - @W@/plain
venctool|updater @W@/afile|The updater is not a program - @W@/afile
qvdemo|@W@/none @W@/out|Folder not found - @W@/none
qvdemo|--senc @W@/none|Folder not found - @W@/none
qvdemo|--senc @W@/plain|Not a valid SENC
qvdemo|--renc @W@/none @W@/out|Folder not found - @W@/none
enccomclient|install @W@/senc @W@/none|File or folder not found - @W@/none
chartcom_client|s57query @W@/none|Folder not found - @W@/none
chartcom_client|s57query @W@/plain|Not a valid SENC - @W@/plain
chartcom_client|s57manager @W@/none|Folder not found - @W@/none
chartcom_client|s57manager @W@/plain|Not a valid SENC - @W@/plain
chartcom_client|routecheck @W@/none|Folder not found - @W@/none
chartcom_client|routecheck @W@/plain|Not a valid SENC - @W@/plain
chartcom_client|htmlgen @W@/none|Folder not found - @W@/none
chartcom_client|raster @W@/none|Folder not found - @W@/none
chartcom_client|@W@/none.so|Unable to load @W@/none.so
chartcom_drawclient|s57vpf @W@/none @W@/none @W@/out|Folder not found - @W@/none
chartcom_drawclient|s57vpf @W@/plain @W@/senc @W@/rel|Not a valid VPF chart folder - @W@/plain
chartcom_drawclient|rasdraw @W@/plain D1 0 0 10 10 @W@/d.png|Not a valid Raster chart folder - @W@/plain
chartcom_drawclient|s57draw @W@/senc @W@/none.cvcf @W@/out|File not found - @W@/none.cvcf
chartcom_client|raster @W@/plain|Not a valid Raster chart folder - @W@/plain/store
chartcom_client|vpf @W@/none1 @W@/none2|Folder not found - @W@/none1
chartcom_client|s57observer @W@/none1 @W@/none2 @W@/none3|Folder not found - @W@/none1
chartcom_drawclient|rasdraw @W@/store NOSUCHCHART 0 0 10 10 @W@/nochart.png|This chart is not in the Raster chart folder - NOSUCHCHART in @W@/store
chartcom_drawclient|s57vpf @W@/plain @W@/senc @W@/none|Folder not found - @W@/none
chartcom_drawclient|s57draw @W@/senc @W@/afile @W@/none|Folder not found - @W@/none
chartcom_register|@W@/none.so|Unable to load @W@/none.so
bsbtool|run @W@/store @W@/kaps|No chart to install: the sources hold no .BSB documentation file and no .PTC patch file (the KAP files skipped above need theirs) - @W@/kaps
bsbtool|run @W@/store @W@/plain|No chart to install: the sources hold no .BSB documentation file and no .PTC patch file - @W@/plain
geotifftool|run @W@/store @W@/plain|No GeoTIFF image to install: the sources hold no .tif, .tiff or _all.gml file - @W@/plain
senctool|update @W@/none 0|No S57 chart folder found - @W@/none/
TABLE
# A run that finds nothing to install says what it found and skipped, and
# the failure alone ends it.
call bsbtool "run @W@/store @W@/kaps"
[[ "$out" == *"skipped $WORK/kaps/12205_1.KAP: no .BSB documentation file names it"* &&
   "$out" == *"skipped $WORK/kaps/12205_2.kap: no .BSB documentation file names it"* &&
   "$out" == *"0 charts and 0 updates found, 2 files skipped"* && "$out" != *"Updated chart directory"* ]] ||
  fail "bsbtool run of KAP files alone: output '$out'"
call bsbtool "scan @W@/kaps"
[[ $rc -eq 0 && "$out" == *"skipped $WORK/kaps/12205_1.KAP: no .BSB documentation file names it"* &&
   "$out" == *"0 files found, 2 files skipped" ]] || fail "bsbtool scan of KAP files alone: exit $rc, output '$out'"
call geotifftool "run @W@/store @W@/plain"
[[ "$out" == "0 images found in 0 charts" ]] || fail "geotifftool run of an empty folder: output '$out'"
call geotifftool "run @W@/store @W@/notes"
[[ $rc -eq 1 && "$out" == "skipped $WORK/notes/README.TXT: not a GeoTIFF image (.tif, .tiff) or panel file (_all.gml)"*"0 images found in 0 charts" ]] ||
  fail "geotifftool run of a folder without images: exit $rc, output '$out'"
call senctool "update @W@/none 0"
[[ -z "$out" && "$err" != *"cancelled"* ]] || fail "senctool update of a missing SENC: output '$out', errors '$err'"
# A chart the store does not hold is drawn into no picture.
[[ ! -e "$WORK/nochart.png" ]] || fail "rasdraw of a chart the store does not hold wrote a picture"

# The clients with the SDK not registered for the user (a settings hive of
# their own without the registration): they say so and how to register it.
unregistered="The chart SDK's classes are not registered on this computer for this user (chartcom_register registers them)"
QV_REGISTRY_USER_DIR="$WORK/unregistered" expect_failures <<TABLE
chartcom_client|s57query @W@/senc|$unregistered - ChartCom.Library: Invalid class string
chartcom_client|palette|$unregistered - ChartCom.DisplayPalette
chartcom_drawclient|rasdraw @W@/store D1 0 0 10 10 @W@/d.png|$unregistered - ChartCom.Library
TABLE

# The service's settings: a refused address stored nothing, and settings
# that cannot be written (their file's folder is a file, as a hive an
# ordinary user may not write) fail naming the file, storing nothing.
call senctool "service"
[[ $rc -eq 0 && "$out" == $'Nydra \nCA file ' ]] || fail "senctool service after refused addresses: exit $rc, output '$out'"
QV_REGISTRY_MACHINE_DIR="$WORK/afile" call senctool "service https://127.0.0.1/svc"
[[ $rc -eq 1 && "$err" == *"$WORK/afile/hklm.db cannot be written"* && -z "$out" ]] ||
  fail "senctool service with settings that cannot be written: exit $rc, output '$out', errors '$err'"
call senctool "service https://127.0.0.1:8443/svc"
[[ $rc -eq 0 && "$out" == $'Nydra https://127.0.0.1:8443/svc\nCA file ' ]] ||
  fail "senctool service https://127.0.0.1:8443/svc: exit $rc, output '$out', errors '$err'"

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
