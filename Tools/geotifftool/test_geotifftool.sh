#!/usr/bin/env bash
# End-to-end checks of geotifftool: usage: test_geotifftool.sh GEOTIFFTOOL SHARED_DATA
set -uo pipefail
TOOL="$1"
DATA="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/registry"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
IMAGES="$DATA/geotiff/rasterio"

"$TOOL" create "$WORK/store" >/dev/null || fail "create"

# Two charts install; the image of 20 x 20 pixels fails alone, between them.
out="$("$TOOL" run "$WORK/store" "$IMAGES/RGB.byte.tif" "$IMAGES/byte.tif" "$IMAGES/world.byte.tif" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "run with a failed chart exited $rc: $out"
grep -qx "1 chart failed" <<<"$out" || fail "failure count: $out"
grep -qx "GeoTIFF installed: RGB.BYTE" <<<"$out" || fail "RGB.BYTE not installed: $out"
grep -qx "GeoTIFF installed: WORLD.BYTE" <<<"$out" || fail "WORLD.BYTE not installed: $out"
grep -qx "Image must be at least 25 pixels wide and 25 pixels high" <<<"$out" || fail "byte.tif's cause: $out"
grep -qx "GeoTIFF chart installation failed: BYTE" <<<"$out" || fail "BYTE not reported failed: $out"
grep -q "Working hard generating RGB.BYTE\.\.$" <<<"$out" || fail "progress text: $out"
grep -qx "Updated chart directory" <<<"$out" || fail "no directory line: $out"
[[ -f "$WORK/store/charts/RGB.BYTE.ras" && -f "$WORK/store/charts/WORLD.BYTE.ras" ]] || fail "charts folder"
[[ ! -e "$WORK/store/charts/BYTE.ras" && ! -e "$WORK/store/working/BYTE.ras" ]] || fail "a failed chart left a file"

# The run log holds the installation's lines under its heading.
logs=("$WORK"/store/LogTIFF/*.log)
[[ ${#logs[@]} -ge 1 && -f "${logs[0]}" ]] || fail "run log: ${logs[*]}"
log="$(cat "$WORK"/store/LogTIFF/*.log | tr -d '\r')"
grep -q "Image to install: RGB.BYTE" <<<"$log" || fail "log heading: $log"
grep -q "GeoTIFF installed: WORLD.BYTE" <<<"$log" || fail "log install line: $log"
grep -q "GeoTIFF chart installation failed: BYTE" <<<"$log" || fail "log failure line: $log"

out="$("$TOOL" directory "$WORK/store" 2>&1)" || fail "directory: $out"
grep -qx "RGB.BYTE format=GeoTIFF panels=1" <<<"$out" || fail "RGB.BYTE listed: $out"
grep -qx "2 charts" <<<"$out" || fail "count: $out"

# A file that is no image beside a good one: the good one is installed, the
# other reported by name, and the run exits 1 with the count.
printf 'not a TIFF' >"$WORK/bad.tif"
ln -s "$IMAGES/rgb-byte-tenth.tif" "$WORK/good.tif"
out="$("$TOOL" run "$WORK/store" "$WORK/good.tif" "$WORK/bad.tif" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "good and bad exited $rc: $out"
grep -qx "GeoTIFF installed: GOOD" <<<"$out" || fail "the good image was not installed: $out"
grep -qx "GeoTIFF chart installation failed: $WORK/bad.tif" <<<"$out" || fail "bad.tif not reported: $out"
grep -qx "1 chart failed" <<<"$out" || fail "failure count: $out"
out="$("$TOOL" run "$WORK/store" "$WORK/good.tif" 2>&1)" || fail "a run without failures: $out"

# A store of a later version is refused before any chart.
printf '<metadata>\r\n<versionnumber>3</versionnumber>\r\n</metadata>\r\n' >"$WORK/store/metadata.renc"
rm "$WORK/store/charts/RGB.BYTE.ras"
out="$("$TOOL" run "$WORK/store" "$IMAGES/RGB.byte.tif" 2>&1)" && fail "a newer store was run"
[[ "$out" == *"Cannot downgrade renc"*"nNewVersionNumber(2) nOldVersionNumber(3)"* ]] || fail "newer store: $out"
[[ ! -e "$WORK/store/charts/RGB.BYTE.ras" ]] || fail "a chart went into the newer store"

# A folder that is not a store.
mkdir -p "$WORK/plain"
out="$("$TOOL" run "$WORK/plain" "$IMAGES/RGB.byte.tif" 2>&1)" && fail "a plain folder was run: $out"
[[ "$out" == *"No raster chart folder found"* ]] || fail "plain folder: $out"
[[ -z "$(ls -A "$WORK/plain")" ]] || fail "a refused run wrote into the plain folder"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "geotifftool: all checks passed"
