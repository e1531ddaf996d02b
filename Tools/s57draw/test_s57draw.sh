#!/usr/bin/env bash
# End-to-end checks of s57draw: usage: test_s57draw.sh S57DRAW SENCTOOL SHARED_DATA
set -uo pipefail
TOOL="$1"
SENCTOOL="$2"
DATA="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/user" QV_REGISTRY_MACHINE_DIR="$WORK/machine"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

"$SENCTOOL" create "$WORK/senc" >/dev/null || fail "senctool create"
"$SENCTOOL" import "$WORK/senc" "$DATA/s57/noaa_US5HA24M" >/dev/null || fail "senctool import"

# The cells, the harbour drawn into a PNG, and the lateral buoy found at its
# pixel with its point priority.
[[ "$("$TOOL" "$WORK/senc" --cells)" == "US5HA24M 0x0105 1:15000" ]] || fail "--cells"
out="$("$TOOL" "$WORK/senc" "$WORK/harbour.png" --cell US5HA24M --scale 15000 --size 1920x1080 --find BOYLAT \
  --hit 848,608 2>&1)" || fail "draw: $out"
[[ "$(head -c 8 "$WORK/harbour.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] || fail "no PNG"
[[ "$out" == *"BOYLAT US5HA24M 275512717 at 848,608"* ]] || fail "the buoy's pixel: $out"
buoy="$(sed -n 's/^BOYLAT US5HA24M 275512717 at 848,608 (\([-0-9.]*,[-0-9.]*\)).*/\1/p' <<<"$out")"
[[ "$out" == *"BOYLAT 550/275512717/4226 state 0 priorities point 8 line -1 area -1 hit 1 cell US5HA24M"* ]] ||
  fail "the buoy at its pixel: $out"
"$TOOL" "$WORK/senc" "$WORK/night.png" --cell US5HA24M --palette NIGHT --dpi 72 >/dev/null || fail "night at 72 dpi"
# The pick's front and astro pages beside the picture, their pictures copied.
"$TOOL" "$WORK/senc" "$WORK/pick.png" --cell US5HA24M --scale 15000 --size 1920x1080 --hit 848,608 --pages \
  >/dev/null || fail "--pages"
grep -q "Lahaina Boat Basin Lighted Buoy" "$WORK/pick_front.html" || fail "the front page names the buoy"
grep -q "<td>US5HA24M</td>" "$WORK/pick_front.html" || fail "the front page's cell table"
grep -q "Moon" "$WORK/pick_astro.html" || fail "the astro page"
ls "$WORK"/pick_files/*.jpg >/dev/null 2>&1 || fail "the pages' pictures"

# The display settings: four depth shades and paper-chart symbols with the
# look-up of each drawn feature; contours out of order and a depth-zone
# count other than 2 or 4 are usage errors.
out="$("$TOOL" "$WORK/senc" "$WORK/zones.png" --cell US5HA24M --depth-zones 4 --shallow-contour 2 \
  --safety-contour 10 --deep-contour 30 --safety-depth 10 --symbols paper --boundaries symbolised --lookups 2>&1)" ||
  fail "four zones: $out"
[[ "$out" == *"lookup US5HA24M BOYLAT 550/275512717/4226 table PAPER_CHART "*"=> SY("* ]] || fail "--lookups: $out"
[[ "$out" == *"lookup US5HA24M DEPARE "*"CS(DEPARE03)"*"=> AC(DEP"* ]] || fail "--lookups of a depth area: $out"
whole="$(grep -c '^lookup ' <<<"$out")"
# Only what the picture draws in its view: a small view at the buoy lists
# the buoy, and far fewer features than the view of the whole cell.
out="$("$TOOL" "$WORK/senc" "$WORK/buoy.png" --centre "$buoy" --scale 15000 --size 64x64 --symbols paper --lookups 2>&1)" ||
  fail "a small view: $out"
[[ "$out" == *"lookup US5HA24M BOYLAT 550/275512717/4226 table PAPER_CHART "* ]] || fail "--lookups at the buoy: $out"
near="$(grep -c '^lookup ' <<<"$out")"
[[ "$out" == *"look-ups listed: $near features"* && $near -gt 0 && $((near * 4)) -lt $whole ]] ||
  fail "--lookups of a small view: $near of $whole features: $out"
"$TOOL" "$WORK/senc" "$WORK/bad.png" --shallow-contour 20 --safety-contour 10 >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "contours out of order are a usage error"
"$TOOL" "$WORK/senc" "$WORK/bad.png" --depth-zones 3 >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "three depth zones are a usage error"
# A library file cut short is refused, named with its first bad module; the
# chart draws with the built-in library and the run fails.
head -c 204800 "$DATA/s52/PresLib_e4.0.0.dai" >"$WORK/cut.dai"
out="$("$TOOL" "$WORK/senc" "$WORK/cut.png" --cell US5HA24M --library-file "$WORK/cut.dai" 2>&1)"
[[ $? -eq 1 ]] || fail "a refused library file fails the run"
[[ "$out" == *"The presentation library file $WORK/cut.dai is refused: the LUPT module at byte "* ]] ||
  fail "the refusal names the file and the module: $out"
[[ -s "$WORK/cut.png" ]] || fail "the chart is drawn with the built-in library"
# A look-up field whose length lands on a later field's tag, and a library
# without its night colours, are refused the same way.
sed 's/^LUPT   40LU00107/LUPT99999LU00107/' "$DATA/s52/PresLib_e4.0.0.dai" >"$WORK/landing.dai"
out="$("$TOOL" "$WORK/senc" "$WORK/landing.png" --cell US5HA24M --library-file "$WORK/landing.dai" 2>&1)"
[[ $? -eq 1 ]] || fail "a look-up length over its line end fails the run"
[[ "$out" == *"is refused: the LUPT module M_NPUB at byte "*"whose length 99999 runs past its line end"* ]] ||
  fail "the refusal names the look-up module: $out"
awk 'BEGIN { RS = "0001    5"; ORS = "" } NR > 1 && index($0, "NILNIGHT") == 0 { print RS $0 }' \
  "$DATA/s52/PresLib_e4.0.0.dai" >"$WORK/no-night.dai"
out="$("$TOOL" "$WORK/senc" "$WORK/no-night.png" --cell US5HA24M --palette NIGHT --library-file "$WORK/no-night.dai" 2>&1)"
[[ $? -eq 1 ]] || fail "a library without NIGHT fails the run"
[[ "$out" == *"$WORK/no-night.dai is refused: the COLS module NIGHT is missing"* ]] ||
  fail "the refusal names the missing colour table: $out"
# A library file that is missing or empty: named, with the reason, and no
# source position of ours.
: >"$WORK/empty.dai"
for file in "$WORK/missing.dai" "$WORK/empty.dai"; do
  out="$("$TOOL" "$WORK/senc" "$WORK/none.png" --cell US5HA24M --library-file "$file" 2>&1)"
  [[ $? -eq 1 ]] || fail "$file fails the run"
  [[ "$out" == "s57draw: cannot use the presentation library file $file: Unable to open file ("*")" ]] ||
    fail "the message names $file and why: $out"
  [[ "$out" != *".cpp("* ]] || fail "a source position in the message: $out"
done
# Text groups: every text, the important ones only, none, and groups one by
# one; a group outside 2 to 99 is a usage error.
"$TOOL" "$WORK/senc" "$WORK/texts-all.png" --cell US5HA24M --texts all >/dev/null || fail "--texts all"
"$TOOL" "$WORK/senc" "$WORK/texts-some.png" --cell US5HA24M --texts none --text-on 21,26 >/dev/null ||
  fail "--text-on"
"$TOOL" "$WORK/senc" "$WORK/texts-none.png" --cell US5HA24M --texts none >/dev/null || fail "--texts none"
"$TOOL" "$WORK/senc" "$WORK/texts-off.png" --cell US5HA24M --text-off 10,11 >/dev/null || fail "--text-off"
"$TOOL" "$WORK/senc" "$WORK/texts-important.png" --cell US5HA24M --texts important >/dev/null ||
  fail "--texts important"
cmp -s "$WORK/texts-all.png" "$WORK/texts-important.png" && fail "all texts drew as the important ones"
cmp -s "$WORK/texts-important.png" "$WORK/texts-none.png" && fail "the important texts drew as none"
cmp -s "$WORK/texts-some.png" "$WORK/texts-none.png" && fail "groups 21 and 26 drew nothing"
cmp -s "$WORK/texts-off.png" "$WORK/texts-none.png" || fail "the default less groups 10 and 11 is no text"
"$TOOL" "$WORK/senc" "$WORK/bad.png" --text-on 100 >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "text group 100 is a usage error"
"$TOOL" "$WORK/senc" "$WORK/bad.png" --texts some >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "--texts some is a usage error"

# ECDIS Chart 1: AA4C1XMS (1:60,000) under the 1:14,000 panels, which hide
# what lies under them. Its light vessel stands inside a panel, its texts
# reaching into the gap beside it: the pick in the gap lists only
# AA4C1XMS's depth area, and the vessel's own pixel none of its features.
"$SENCTOOL" create "$WORK/chart1" >/dev/null || fail "senctool create chart1"
"$SENCTOOL" import "$WORK/chart1" "$DATA/s57/ecdis_chart1" >/dev/null || fail "senctool import chart1"
printf '%s\n' '<S57DisplaySettings Schema="1"><General><DeclutterOverlappingCells>true</DeclutterOverlappingCells>' \
  '</General></S57DisplaySettings>' >"$WORK/declutter.xml"
for declutter in "" "--settings $WORK/declutter.xml"; do
  out="$("$TOOL" "$WORK/chart1" "$WORK/xms.png" --cell AA4C1XMS --all-groups --hit 302,666 $declutter 2>&1)" ||
    fail "AA4C1XMS drawn $declutter: $out"
  [[ "$out" == *"features drawn at 302,666: 1"*"DEPARE "*"cell AA4C1XMS"* ]] ||
    fail "the gap shows AA4C1XMS's depth area alone $declutter: $out"
  [[ "$out" != *LITVES* && "$out" != *LIGHTS* ]] || fail "the hidden light vessel is listed $declutter: $out"
  out="$("$TOOL" "$WORK/chart1" "$WORK/xms.png" --cell AA4C1XMS --all-groups --hit 259,662 $declutter 2>&1)"
  [[ "$out" != *"cell AA4C1XMS"* ]] || fail "AA4C1XMS listed under the panel $declutter: $out"
done
# The panels hide as much where the view's edges cut them: in a view 100
# pixels high the vessel's texts reached into the same gap.
out="$("$TOOL" "$WORK/chart1" "$WORK/cut.png" --centre 15.0464,-5.0992 --scale 60000 --size 600x100 --all-groups \
  --hit 303,62 2>&1)" || fail "the panels cut by the view's edges: $out"
[[ "$out" == *"features drawn at 303,62: 1"*"DEPARE "*"cell AA4C1XMS"* ]] ||
  fail "the gap shows AA4C1XMS's depth area alone where the view cuts the panels: $out"

# Bad input: a usage error (2), a cell the SENC lacks and a folder that is no
# SENC (1), nothing written.
"$TOOL" "$WORK/senc" "$WORK/bad.png" --palette NOON >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "a bad palette is a usage error"
"$TOOL" "$WORK/senc" "$WORK/bad.png" --size 0x10 >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "a size of 0 is a usage error"
# --hit takes a pixel of the picture: one outside it, or no pixel of int
# range, is a usage error; the picture's last pixel is in it.
for hit in 2147483647,2147483647 -2147483648,-2147483648 1e30,1e30 640,0 0,480 -1,5 5 5,x 1.5,2; do
  out="$("$TOOL" "$WORK/senc" "$WORK/bad.png" --size 640x480 --hit "$hit" 2>&1)"
  [[ $? -eq 2 && "$out" == *"--hit"* ]] || fail "--hit $hit is a usage error: $out"
done
out="$("$TOOL" "$WORK/senc" "$WORK/corner.png" --size 640x480 --hit 639,479 2>&1)" || fail "--hit 639,479: $out"
[[ "$out" == *"features drawn at 639,479: "* ]] || fail "--hit at the last pixel: $out"
"$TOOL" "$WORK/senc" "$WORK/bad.png" --cell XX000000 >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "an unknown cell fails"
mkdir -p "$WORK/empty"
"$TOOL" "$WORK/empty" "$WORK/bad.png" >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "a folder that is no SENC fails"
[[ ! -e "$WORK/bad.png" ]] || fail "a failed run wrote a picture"

[[ $failures -eq 0 ]] && echo "s57draw: all checks passed"
exit $failures
