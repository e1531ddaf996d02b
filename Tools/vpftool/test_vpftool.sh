#!/usr/bin/env bash
# End-to-end checks of vpftool on a copy of the sample DNC library:
# usage: test_vpftool.sh VPFTOOL SHARED_DATA
set -uo pipefail
TOOL="$1"
DATA="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp -r "$DATA/vpf/dnc17/DNC17" "$WORK/"
DNC="$WORK/DNC17"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_output() { # expected-substring command...
  local expected="$1"; shift
  local out
  out="$("$@" 2>&1)"
  [[ "$out" == *"$expected"* ]] || fail "'$*' printed '$out', expected '$expected'"
}

expect_output "Description: DNC Database Header Table" "$TOOL" table "$DNC/dht"
expect_output "Columns: 20" "$TOOL" table "$DNC/dht"
expect_output "Rows: 1" "$TOOL" table "$DNC/dht"
expect_output "Record length: 459" "$TOOL" table "$DNC/dht"
expect_output '2 library_name type=T count=8 key=P description="The library name" vdt= index= narrative= size=8' \
  "$TOOL" table "$DNC/lat"
expect_output "Rows: 76" "$TOOL" table "$DNC/lat"
expect_output "Rows: 23" "$TOOL" table "$DNC/COA17D/CUL/GJNG/EDG"
expect_output "Record length: 0 (index file)" "$TOOL" table "$DNC/coa17d/cul/gjng/edg"
expect_output "Rows: 322" "$TOOL" table "$DNC/COA17D/ECR/GJNG/TXT"
rm "$DNC/COA17D/CUL/GJNG/EDX"
expect_output "Record length: 0 (indexed in memory)" "$TOOL" table "$DNC/COA17D/CUL/GJNG/EDG"
expect_output "Rows: 23" "$TOOL" table "$DNC/COA17D/CUL/GJNG/EDG"
expect_output "Entries: 2537 (2257 with a single id in the offset field)" "$TOOL" index "$DNC/COA17D/HYD/SOUNDP2.PTI"
expect_output "Ids in all: 2817" "$TOOL" index "$DNC/COA17D/HYD/SOUNDP2.PTI"
expect_output "Edges: 438 of 438 accepted" "$TOOL" topo "$DNC/COA17D/LIM/GJNG"
expect_output "Inner rings: 120 kept, 1 dropped" "$TOOL" topo "$DNC/COA17D/LIM/GJNG"
# The library model: the LAT names "coa17d", the media "COA17D".
LIB="$("$TOOL" library "$DNC" coa17d 2>&1)"
for line in "Database: DNC17" "Library: coa17d (row 31)" 'Product: 5 "DNC"' "Usage scale: 250000" "Scale class: 3" \
  "Extent: N 42, S 36, E -75, W -78" 'Coverage: cul "Cultural Landmarks" level 3' \
  'Coverage: libref "Library Reference" level 2' "Tile: 1 gjng N 39, S 36, E -75, W -78" \
  "Tile: 2 gjnk N 42, S 39, E -75, W -78"; do
  [[ "$LIB" == *"$line"* ]] || fail "'vpftool library' printed '$LIB', expected '$line'"
done
[[ "$(grep -c '^Coverage: ' <<<"$LIB")" == 12 ]] || fail "'vpftool library' did not list 12 coverages"
expect_output 'Product: 8 "VPF WVS"' "$TOOL" library "$DNC" BROWSE
expect_output "lists no library none" "$TOOL" library "$DNC" none
expect_output "is not a readable VPF table" "$TOOL" table "$DNC/none"
expect_output "usage:" "$TOOL"

# Features of a coverage over both tiles (counts as GDAL's OGDI driver gives them).
FEAT="$("$TOOL" features "$DNC/COA17D/HYD" 2>&1)"
for line in "Folders: 2" "SOUNDP.PFT 2817" "HYDAREA.AFT 252" "HYDLINE.LFT 273" "BOTCHARP.PFT 143" "Features: 3485"; do
  [[ "$FEAT" == *"$line"* ]] || fail "'vpftool features' printed '$FEAT', expected '$line'"
done
expect_output "LIMBNDYA.AFT 380" "$TOOL" features "$DNC/coa17d/lim/"
# The untiled tile and library references of the tiled library.
FEAT="$("$TOOL" features "$DNC/COA17D/TILEREF" 2>&1)"
[[ "$FEAT" == *"Folders: 1"*"TILEREF.AFT 2"*"Features: 2"* ]] || fail "'vpftool features TILEREF' printed '$FEAT'"
expect_output "LIBREF.LFT 501" "$TOOL" features "$DNC/COA17D/LIBREF"

# Damaged copies: a table whose header length lies is reported with its path
# and reason and fails the command; a cut table counts its whole records.
BAD="$WORK/bad"
mkdir "$BAD"
cp "$DNC/COA17D/NAV/LIGHTSP.PFT" "$BAD/LIGHTSP.PFT"
printf '\x8d\x03' | dd of="$BAD/LIGHTSP.PFT" bs=1 seek=0 conv=notrunc status=none   # 908 + 1
OUT="$("$TOOL" table "$BAD/LIGHTSP.PFT" 2>&1)"; rc=$?
[[ $rc == 1 && "$OUT" == *"$BAD/LIGHTSP.PFT: the header length 909 does not end the header at its closing ';'"* ]] ||
  fail "'vpftool table' of a lying header length gave $rc: '$OUT'"
cp "$DNC/COA17D/CUL/GJNG/EDG" "$BAD/EDG"
truncate -s -10 "$BAD/EDG"
OUT="$("$TOOL" table "$BAD/EDG" 2>&1)"; rc=$?
[[ $rc == 1 && "$OUT" == *"Rows: 22"* && "$OUT" == *"the record after row 22"* ]] ||
  fail "'vpftool table' of a cut table gave $rc: '$OUT'"
expect_output "is not a coverage folder" "$TOOL" features "lim"

# CGM symbol files: nav1.cgm loads; the clip-art and illustration files use
# colours and VDC outside the subset.
CGM="$DATA/cgm"
expect_output "Elements: 1028" "$TOOL" cgm "$CGM/nav1.cgm"
expect_output "  31 E_BeginPictureBody (0/4) 0 bytes" "$TOOL" cgm "$CGM/nav1.cgm"
expect_output "  18 E_ScalingMode (2/1) 6 bytes" "$TOOL" cgm "$CGM/nav1.cgm"
expect_output "Scale factor: 0.0254 mm per VDC unit" "$TOOL" cgm "$CGM/nav1.cgm"
expect_output "VDC extent: 722, 1596, 7059, 8558" "$TOOL" cgm "$CGM/nav1.cgm"
expect_output "Picture end: 1026" "$TOOL" cgm "$CGM/nav1.cgm"
expect_output "ColourPrecision invalid (Only 8 bit colour precision supported) at element 5, E_ColourPrecision" \
  "$TOOL" cgm "$CGM/ANTENNA.CGM"
expect_output "VDC_Type invalid (Only VDC_Int (0) supported) at element 6, E_VDC_Type" \
  "$TOOL" cgm "$CGM/ICN-S1000DBIKE-AAA-DA24000-0-C0419-12345-A-04-1.CGM"
expect_output "Unable to open file" "$TOOL" cgm "$CGM/none.cgm"
# Drawn: nav1.cgm fills its extent of 7059 x 8558 units of 0.0254 mm.
expect_output "Picture: 678 x 822" "$TOOL" cgm "$CGM/nav1.cgm" --png "$WORK/nav1.png"
[[ "$(head -c 8 "$WORK/nav1.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "nav1.png is not a PNG"
expect_output "Unable to open file" "$TOOL" cgm "$CGM/none.cgm" --png "$WORK/none.png"
# A line style written by the CGM tests (their fuzz seeds, when the vpf tests
# have run) draws with the symbol it names from its own folder, and names the
# symbol it cannot find.
SEEDS="$(dirname "$TOOL")/../fuzz-seeds/FuzzCgm"
if [[ -f "$SEEDS/line-style.cgm" && -f "$SEEDS/point-symbol.cgm" ]]; then
  mkdir "$WORK/lines"
  cp "$SEEDS/line-style.cgm" "$WORK/lines/5001.cgm"
  expect_output "Symbol not found for line (5107.cgm)" "$TOOL" cgm "$WORK/lines/5001.cgm" --png "$WORK/line.png"
  cp "$SEEDS/point-symbol.cgm" "$WORK/lines/5107.CGM"
  expect_output "Line style: 1 components, 3 elements, 1 symbols" "$TOOL" cgm "$WORK/lines/5001.cgm" --png "$WORK/line.png"
  [[ -s "$WORK/line.png" ]] || fail "the line style was not drawn"
fi

# A VENC: its marker and "database/" with one folder per database; a hidden
# folder and a file there are no databases.
VENC="$WORK/venc"
mkdir -p "$VENC/database/.cache"
: >"$VENC/quarvane.venc"
cp -r "$DATA/vpf/dnc17/DNC17" "$VENC/database/"
echo "not a database" >"$VENC/database/readme.txt"
OUT="$("$TOOL" venc "$VENC" 2>&1)"
for line in "VENC: $VENC/" 'Database: DNC17 "DNC17"' "Databases: 1"; do
  [[ "$OUT" == *"$line"* ]] || fail "'vpftool venc' printed '$OUT', expected '$line'"
done
# The iteration guide and the traversals of the same VENC.
GUIDE="$("$TOOL" guide "$VENC" 2>&1)"
for line in "Database: DNC17 used, 1 libraries" "  Library: coa17d used, 10 coverages, extent N 42, S 36, E -75, W -78" \
  '    Coverage: cul "Cultural Landmarks" level 3 used' '    Coverage: dqy "Data Quality" level 3 off' \
  '    Coverage: lim "Limits" level 3 off' '    Coverage: por "Port Facilities" level 3 used' "Databases: 1"; do
  [[ "$GUIDE" == *"$line"* ]] || fail "'vpftool guide' printed '$GUIDE', expected '$line'"
done
[[ "$(grep -c '^    Coverage: ' <<<"$GUIDE")" == 10 ]] || fail "'vpftool guide' did not list 10 coverages"
WALK="$("$TOOL" walk "$VENC" --scale 250000 2>&1)"
for line in "Library: coa17d" "Coverage: coa17d/hyd 3485" "Coverage: coa17d/nav 568" "Type: node 4507" \
  "Type: text 372" "Type: edge 3097" "Type: face 984" "Features: 8960"; do
  [[ "$WALK" == *"$line"* ]] || fail "'vpftool walk' printed '$WALK', expected '$line'"
done
expect_output "Features: 9404" "$TOOL" walk "$VENC" --scale 250000 --all
expect_output "Features: 984" "$TOOL" walk "$VENC" --rect 90,-90,180,-180 --scale 250000 --types 8
expect_output "Features: 0" "$TOOL" walk "$VENC" --scale 250001
expect_output "Features: 8960" "$TOOL" walk "$VENC" --scale 500000 --zoom 2
expect_output "Features: 0" "$TOOL" walk "$VENC" --class 2
COVS="$("$TOOL" walk "$VENC" --rect 37.01,36.99,-76.19,-76.21 --scale 100000 --coverages 2>&1)"
[[ "$(grep '^Coverage: ' <<<"$COVS" | cut -d' ' -f2 | tr '\n' ' ')" == \
  "coa17d/cul coa17d/ecr coa17d/hyd coa17d/iwy coa17d/lcr coa17d/nav coa17d/obs coa17d/por " ]] ||
  fail "'vpftool walk --coverages' printed '$COVS'"
expect_output "--types wants a mask of 0 to 15" "$TOOL" walk "$VENC" --types 16
expect_output "--rect wants N,S,E,W" "$TOOL" walk "$VENC" --rect 1,2,3
expect_output "unknown option --none" "$TOOL" walk "$VENC" --none
# The drawing list of the 1:100,000 view with the built-in symbol set (two
# beacons named "UNK" in the view show no name).
ITEMS="$("$TOOL" items "$VENC" -o "$WORK/items.png" 2>&1)"
for line in "Library: coa17d (scale class 3)" "Features: 267" \
  "Items: areas 38, lines 74, soundings 74, points 96, texts 35" "Picture: $WORK/items.png"; do
  [[ "$ITEMS" == *"$line"* ]] || fail "'vpftool items' printed '$ITEMS', expected '$line'"
done
[[ "$(head -c 8 "$WORK/items.png" | od -An -c | tr -d ' ')" == *PNG* ]] || fail "'vpftool items' wrote no PNG"
expect_output "Features: 0" "$TOOL" items "$VENC" --scale 250001
expect_output "Features: 0" "$TOOL" items "$VENC" --class 2
expect_output "--size wants WIDTHxHEIGHT" "$TOOL" items "$VENC" --size 0x5
expect_output "hits wants --at X,Y" "$TOOL" hits "$VENC"
DRAW="$("$TOOL" draw "$VENC" -o "$WORK/draw.png" 2>&1)"
for line in "Scale class 3: areas 38, lines 74, soundings 74, points 96, texts 35" "Picture: $WORK/draw.png"; do
  [[ "$DRAW" == *"$line"* ]] || fail "'vpftool draw' printed '$DRAW', expected '$line'"
done
[[ "$DRAW" != *"Error:"* ]] || fail "'vpftool draw' showed an error: '$DRAW'"
[[ "$DRAW" == *"Library DNC17/coa17d (scale class 3, usage scale 1:250000): drawn"* ]] ||
  fail "'vpftool draw' named no library drawn: '$DRAW'"
# At a scale smaller than the library's it says why nothing is drawn.
SMALL="$("$TOOL" draw "$VENC" --scale 350000 -o "$WORK/small.png" 2>&1)" || fail "small-scale draw: $SMALL"
for line in "Library DNC17/coa17d (scale class 3, usage scale 1:250000): not drawn, the view's scale 1:350000 is smaller" \
  "Nothing drawn: no library of the VENC is drawn in this view"; do
  [[ "$SMALL" == *"$line"* ]] || fail "'vpftool draw' at 1:350,000 printed '$SMALL', expected '$line'"
done
expect_output "draw wants -o PNG" "$TOOL" draw "$VENC"
# BUOYBCNP.PFT row 1 at the centre of a 1:50,000 view on it.
HITS="$("$TOOL" hits "$VENC" --centre 36.850655,-75.824089 --scale 50000 --at 512,384 2>&1)"
[[ "$(grep '^Hit: ' <<<"$HITS" | head -1)" == "Hit: nav/BUOYBCNP.PFT row 1 BC020 point 69 text -1 line -1 area -1" ]] ||
  fail "'vpftool hits' printed '$HITS'"
[[ "$(grep -c '^Coverage: coa17d/' <<<"$HITS")" == 8 ]] || fail "'vpftool hits' did not list 8 coverages: '$HITS'"
# A pixel outside the picture, or no pixel of int range, is a usage error;
# the picture's corners are in it.
for at in -2147483648,-2147483648 2147483647,2147483647 1024,0 0,768 -1,5 1e30,1e30 99999999999,1 5 5,x " 5,5"; do
  OUT="$("$TOOL" hits "$VENC" --at "$at" 2>&1)"; rc=$?
  [[ $rc == 2 && "$OUT" == *"--at"* ]] || fail "'vpftool hits --at $at' gave $rc: '$OUT'"
done
for at in 0,0 99,49; do
  OUT="$("$TOOL" hits "$VENC" --size 100x50 --at "$at" 2>&1)" || fail "'vpftool hits --at $at' failed: '$OUT'"
done
# One bad triplet type byte in ECR's edge table: the walk and the draw go on
# with the rest, name the table and row, and fail.
EDG="$VENC/database/DNC17/COA17D/ECR/GJNG/EDG"
cp "$EDG" "$WORK/EDG.sound"
AT="$(( $(od -An -tu4 -N4 "$VENC/database/DNC17/COA17D/ECR/GJNG/EDX" -j8) + 12 ))"
[[ "$(od -An -tx1 -N1 -j "$AT" "$EDG" | tr -d ' ')" == c0 ]] || fail "EDG row 1's right face is not at $AT"
printf '\xff' | dd of="$EDG" bs=1 seek="$AT" conv=notrunc status=none
OUT="$("$TOOL" walk "$VENC" --scale 250000 --all 2>&1)"; rc=$?
[[ $rc == 1 && "$OUT" == *"ecr/gjng/EDG row 1 cannot be read, the features on it are skipped"* &&
  "$OUT" == *"Features: 9403"* ]] || fail "'vpftool walk' over a bad triplet gave $rc: '$OUT'"
OUT="$("$TOOL" draw "$VENC" -o "$WORK/bad.png" 2>&1)"; rc=$?
[[ $rc == 1 && "$OUT" == *"points 96"* && "$OUT" != *"Error:"* ]] ||
  fail "'vpftool draw' over a bad triplet gave $rc: '$OUT'"
cp "$WORK/EDG.sound" "$EDG"
rm "$VENC/quarvane.venc"
expect_output "is not a VENC" "$TOOL" venc "$VENC"
expect_output "is not a VENC" "$TOOL" guide "$VENC"

# The original is untouched.
[[ -f "$DATA/vpf/dnc17/DNC17/COA17D/CUL/GJNG/EDX" ]] || fail "the sample data lost EDX"
if ((failures)); then exit 1; fi
echo "vpftool: all checks passed"
