#!/usr/bin/env bash
# End-to-end checks of senctool: usage: test_senctool.sh SENCTOOL SHARED_DATA
set -uo pipefail
TOOL="$1"
DATA="$2"
WORK="$(mktemp -d)"
# The update service's mock, for the update runs below.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../Libraries/tests/nydrac/mock_service.sh"
trap 'qv_mock_stop; rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
expect_output() { # expected-substring command...
  local expected="$1"; shift
  local out
  out="$("$@" 2>&1)"
  [[ "$out" == *"$expected"* ]] || fail "'$*' printed '$out', expected '$expected'"
}

# create: the layout, version 3, the administrator's key; a second create and
# a non-empty folder are refused.
"$TOOL" create "$WORK/senc" >/dev/null || fail "create"
for d in cells working directory certificates; do [[ -d "$WORK/senc/$d" ]] || fail "no $d/"; done
[[ "$(cat "$WORK/senc/metadata.senc")" == $'<metadata>\r\n<versionnumber>3</versionnumber>\r\n</metadata>\r' ]] ||
  fail "metadata.senc: $(od -c "$WORK/senc/metadata.senc")"
[[ $(stat -c %s "$WORK/senc/certificates/iho.crt") -gt 0 ]] || fail "iho.crt"
expect_output "This folder is already being used a senc" "$TOOL" create "$WORK/senc"
mkdir -p "$WORK/full/sub"
expect_output "Cannot create SENC - Folder is not empty" "$TOOL" create "$WORK/full"
[[ ! -e "$WORK/full/quarvane.senc" ]] || fail "a refused create left a marker"

# create makes a SENC only where it is named in full: an empty name, a bare
# name, one below a folder and "-1" are wrong calls and make nothing in the
# current folder.
mkdir -p "$WORK/rel"
for name in "" senc2 rel/senc -1; do
  out="$(cd "$WORK/rel" && "$TOOL" create "$name" 2>&1)"
  rc=$?
  [[ $rc -eq 2 && "$out" == *"usage: senctool "* ]] || fail "create '$name': exit $rc, $out"
done
[[ -z "$(ls -A "$WORK/rel")" ]] || fail "a refused create wrote into the current folder: $(ls -A "$WORK/rel")"
# directory and import with relative folders, taken from the current folder.
"$TOOL" create "$WORK/senc2" >/dev/null || fail "create senc2"
(cd "$WORK" && "$TOOL" directory senc2 >/dev/null) || fail "directory senc2 (relative)"
ln -s "$DATA/s57/noaa_US5HA24M" "$WORK/harbour"
out="$(cd "$WORK" && QV_REGISTRY_USER_DIR="$WORK/registry" "$TOOL" import senc2 harbour 2>&1)" ||
  fail "import into senc2 (relative): $out"
[[ -f "$WORK/senc2/cells/ENC/5/US5HA24M/US5HA24M.current" ]] || fail "relative import: no cell file in: $out"

# directory: the empty directory is nine bytes.
expect_output "No cells found" "$TOOL" directory "$WORK/senc"
[[ "$(od -An -tx1 "$WORK/senc/directory/quarvane.directory" | tr -d ' \n')" == "010000000000000000" ]] ||
  fail "empty directory: $(od -An -tx1 "$WORK/senc/directory/quarvane.directory")"

# list: kind, producer and cells of a set; the volumes of a folder of sets in order.
out="$("$TOOL" list "$DATA/s57/ecdis_chart1")" || fail "list ecdis_chart1"
[[ "$(head -1 <<<"$out")" == *" Standard Exchange Set" ]] || fail "description: $(head -1 <<<"$out")"
[[ $(grep -c "^  AA5C1[A-Z0-9]* 0x0105$" <<<"$out") -eq 13 ]] || fail "13 harbour cells: $out"
grep -q "^  AA4C1XMS 0x0104$" <<<"$out" || fail "AA4C1XMS approach cell: $out"
out="$("$TOOL" list "$DATA/s57/iho_s58" | grep -v '^  ' | cut -d: -f1 | tr '\n' ' ')"
[[ "$out" == "4 volumes AA3MSPAN AA500006 AA500010 AA500012 " ]] || fail "volumes: $out"
expect_output "Not a valid source of S57 data" "$TOOL" list "$DATA/s57/noaa_US4MD81M"
(cd "$DATA/s57" && zip -qr "$WORK/chart1.zip" ecdis_chart1/ENC_ROOT) || fail "zip"
zipped="$("$TOOL" list "$WORK/chart1.zip")" || fail "list zip"
out="$("$TOOL" list "$DATA/s57/ecdis_chart1")"
[[ "$zipped" == "$out" ]] || fail "zip listing differs: $zipped"

# catalogue: a NOAA cell folder without a catalogue becomes a set of one cell.
cp -r "$DATA/s57/noaa_US4MD81M" "$WORK/md81"
"$TOOL" catalogue "$WORK/md81" >/dev/null || fail "catalogue"
out="$("$TOOL" list "$WORK/md81")"
[[ "$out" == *"Standard Exchange Set"*"US4MD81M 0x0104"* ]] || fail "catalogue listing: $out"

# import: a cell whose update skips a number fails, is reported with the
# numbers, and leaves no cell folder; the result is 2 (some cells failed).
"$TOOL" create "$WORK/isenc" >/dev/null || fail "create for import"
out="$(QV_REGISTRY_USER_DIR="$WORK/registry" "$TOOL" import "$WORK/isenc" "$DATA/s57/iho_s58/AA500010" 2>&1)"
[[ $? -eq 1 ]] || fail "import AA500010 exit status"
for text in "Wrong update number" "Expected 1, got 2" "Failed to install AA500010" "1 cell failed" "Result 2: some cells failed"; do
  [[ "$out" == *"$text"* ]] || fail "import AA500010: no '$text' in: $out"
done
[[ -z "$(ls -A "$WORK/isenc/cells")" ]] || fail "import AA500010 left $(find "$WORK/isenc/cells")"
[[ -f "$WORK/isenc/directory/quarvane.directory" ]] || fail "import AA500010: no directory"

# import: the harbour cell is built into its cell, catalyst, coverage and entry files.
out="$(QV_REGISTRY_USER_DIR="$WORK/registry" "$TOOL" import "$WORK/isenc" "$DATA/s57/noaa_US5HA24M" 2>&1)"
[[ $? -eq 0 ]] || fail "import US5HA24M exit status: $out"
for text in "Installed US5HA24M" "1 new cell, 0 cells updated" "Result 1: the import finished and no cell failed"; do
  [[ "$out" == *"$text"* ]] || fail "import US5HA24M: no '$text' in: $out"
done
for ext in current catalyst coverage entry; do
  [[ -s "$WORK/isenc/cells/ENC/5/US5HA24M/US5HA24M.$ext" ]] || fail "import US5HA24M: no .$ext"
done
expect_output "1 cell, 0 unreadable" "$TOOL" directory "$WORK/isenc"

# import of ECDIS Chart 1: 14 cells built and listed; a second run finds them all up to date.
"$TOOL" create "$WORK/chart1" >/dev/null || fail "create for chart 1"
out="$(QV_REGISTRY_USER_DIR="$WORK/registry" "$TOOL" import "$WORK/chart1" "$DATA/s57/ecdis_chart1" 2>&1)"
[[ $? -eq 0 ]] || fail "import chart 1 exit status: $out"
[[ $(grep -c "^Installed AA" <<<"$out") -eq 14 ]] || fail "import chart 1: not 14 installed cells: $out"
[[ "$out" == *"14 new cells, 0 cells updated, 0 cells already up to date, 0 cells withdrawn, 0 cells failed"* ]] ||
  fail "import chart 1 summary: $out"
expect_output "14 cells, 0 unreadable" "$TOOL" directory "$WORK/chart1"
out="$(QV_REGISTRY_USER_DIR="$WORK/registry" "$TOOL" import "$WORK/chart1" "$DATA/s57/ecdis_chart1" 2>&1)"
[[ "$out" == *"0 new cells, 0 cells updated, 14 cells already up to date"*"Result 1"* ]] ||
  fail "second import of chart 1: $out"

# cellfile: US4MD81M's base and three updates one file at a time; the cell
# ends at update 3 with the previous version kept.
"$TOOL" create "$WORK/md81senc" >/dev/null || fail "create for cellfile"
for n in 0 1 2 3; do
  out="$(QV_REGISTRY_USER_DIR="$WORK/registry" "$TOOL" cellfile "$WORK/md81senc" \
         "$DATA/s57/noaa_US4MD81M/US4MD81M/US4MD81M.00$n" 2>&1)" || fail "cellfile .00$n: $out"
done
for ext in current previous catalyst coverage entry; do
  [[ -s "$WORK/md81senc/cells/ENC/4/US4MD81M/US4MD81M.$ext" ]] || fail "cellfile: no .$ext"
done

# hwid: read from standard input into the owner-only user settings; never echoed.
export QV_REGISTRY_USER_DIR="$WORK/registry"
out="$(echo 12348 | "$TOOL" hwid 2>&1)" || fail "hwid: $out"
[[ "$out" != *12348* ]] || fail "hwid echoed the identifier"
[[ "$(stat -c %a "$WORK/registry/hkcu.db")" == 600 ]] || fail "settings hive mode $(stat -c %a "$WORK/registry/hkcu.db")"
expect_output "must have 5 characters" bash -c "echo 123 | '$TOOL' hwid"

# update: an unconfigured machine contacts nothing and changes nothing.
expect_output "no chart update service configured" env QV_REGISTRY_MACHINE_DIR="$WORK/machine" \
  "$TOOL" update "$WORK/senc" NOAA
QV_REGISTRY_MACHINE_DIR="$WORK/machine" "$TOOL" update "$WORK/senc" NOAA >/dev/null 2>&1 && fail "update without a service succeeded"
[[ ! -e "$WORK/senc/NYDRA" ]] || fail "an unconfigured update made NYDRA/"
expect_output "unknown provider" "$TOOL" update "$WORK/senc" UKHO

# update against the service's mock (a NOAA catalogue), with the service and
# an access token set through the tool. A chart the service fails to send:
# the failure names the file and its request, the run ends cancelled and
# the tool exits 1. Once the chart comes, the run installs and exits 0; the
# next run needs nothing. The token is in no line and no run log.
export QV_REGISTRY_MACHINE_DIR="$WORK/machine"
MOCK_FIXTURE="$QV_MOCK_HERE/mock_fixture.py"
US4="$DATA/s57/noaa_US4MD81M/US4MD81M"
offer() { # the status or file of US4MD81M 31/1
  python3 "$MOCK_FIXTURE" "$WORK/mock" "US5HA24M/8/0=$DATA/s57/noaa_US5HA24M/US5HA24M/US5HA24M.000" \
    "US4MD81M/31/0=$US4/US4MD81M.000" "US4MD81M/31/1=$1" || fail "mock_fixture.py"
}
offer 500
if qv_mock_start "$WORK/mock"; then
  "$TOOL" create "$WORK/usenc" >/dev/null || fail "create for update"
  # A bad value of either changes neither setting.
  "$TOOL" service "https://old.example/" "$WORK/mock/cert.pem" >/dev/null || fail "service: the first settings"
  out="$("$TOOL" service "$QV_MOCK_BASE" "$WORK/mock/none.pem" 2>&1)"
  [[ $? -eq 1 && "$out" == *"File not found"*"$WORK/mock/none.pem"* ]] || fail "service with a missing CA file: $out"
  for words in "$QV_MOCK_BASE|" "|$WORK/mock/cert.pem"; do
    out="$("$TOOL" service "${words%|*}" "${words#*|}" 2>&1)"
    rc=$?
    [[ $rc -eq 2 && "$out" == *"usage: senctool "* ]] || fail "service '${words%|*}' '${words#*|}': exit $rc, $out"
  done
  out="$("$TOOL" service 2>&1)"
  [[ "$out" == $'Nydra https://old.example/\nCA file '"$WORK/mock/cert.pem" ]] || fail "service after bad values: $out"
  out="$("$TOOL" service "$QV_MOCK_BASE" "$WORK/mock/cert.pem" 2>&1)" || fail "service: $out"
  [[ "$out" == *"Nydra $QV_MOCK_BASE"* ]] || fail "service: $out"
  out="$(echo SECRET-TOKEN-77 | "$TOOL" token 2>&1)" || fail "token: $out"
  [[ "$out" == "Access token stored" ]] || fail "token: $out"
  out="$("$TOOL" update "$WORK/usenc" 0 2>&1)"
  status=$?
  [[ $status -eq 1 ]] || fail "update with a failing chart exited $status: $out"
  for text in "500 Internal Server Error" "NYDRA/Download/US4MD81M_31_1U.zip" "/US4MD81M/31/1/0?APIVersion=1.0" \
              "Import operation failed" "Outcome 2"; do
    [[ "$out" == *"$text"* ]] || fail "update with a failing chart: no '$text' in: $out"
  done
  [[ "$out" != *"Installing charts"* ]] || fail "a failed download went on to install: $out"
  all="$out"
  offer "$US4/US4MD81M.001"
  out="$("$TOOL" update "$WORK/usenc" NOAA 2>&1)" || fail "update exit status: $out"
  for text in "Downloaded US4MD81M" "Downloaded US5HA24M" "Installed US4MD81M" "Installed US5HA24M" "Outcome 1"; do
    [[ "$out" == *"$text"* ]] || fail "update: no '$text' in: $out"
  done
  all+="$out"
  out="$("$TOOL" update "$WORK/usenc" noaa 2>&1)" || fail "third update exit status: $out"
  [[ "$out" == *"No downloads required"*"Outcome 1"* ]] || fail "third update: $out"
  all+="$out"
  # 31/0 and the failing 31/1, then the cell's set again and US5HA24M.
  [[ $(grep -c "NYDRA-token SECRET-TOKEN-77" "$WORK/mock/requests.log") -eq 5 ]] ||
    fail "the token did not go with each chart request: $(cat "$WORK/mock/requests.log")"
  [[ "$all" != *SECRET-TOKEN* ]] || fail "the token was shown: $all"
  ! grep -rq SECRET-TOKEN "$WORK/usenc/LogENC" || fail "the token is in the run log"
  qv_mock_stop
else
  fail "the update service's mock did not start"
fi

# A full disk is an ordinary failure: an import into a SENC on a small file
# system fails the cell, names it and the file of the SENC that found no
# room, exits 1 and leaves nothing in working/. A tmpfs of its own where the
# test may mount one (a mount namespace), else a file size limit stands in
# for the full disk.
cp -r "$DATA/s57/noaa_US4MD81M" "$WORK/md81full" && "$TOOL" catalogue "$WORK/md81full" >/dev/null ||
  fail "catalogue for the full disk"
full_import() { # size; prints the import's output, then its exit status
  local small="$WORK/small"
  mkdir -p "$small"
  if [[ $(id -u) -eq 0 ]] && unshare -m true 2>/dev/null; then
    unshare -m bash -c 'mount -t tmpfs -o size="$1" tmpfs "$2" || exit 9
      "$3" create "$2/senc" >/dev/null || exit 8
      QV_REGISTRY_USER_DIR="$4" "$3" import "$2/senc" "$5" 2>&1; echo "exit $?"
      find "$2/senc/working" -mindepth 1 | sed "s/^/left /"' \
      _ "$1" "$small" "$TOOL" "$WORK/registry" "$WORK/md81full"
  else
    rm -rf "$small/senc"
    "$TOOL" create "$small/senc" >/dev/null || return
    (trap '' XFSZ; ulimit -f $(( ${1%k} )); QV_REGISTRY_USER_DIR="$WORK/registry" \
      "$TOOL" import "$small/senc" "$WORK/md81full" 2>&1; echo "exit $?")
    find "$small/senc/working" -mindepth 1 | sed "s/^/left /"
  fi
}
for size in 800k 2048k 4096k 5120k; do
  out="$(full_import "$size")"
  [[ "$out" == *"exit 1"* && "$out" != *"terminate"* ]] || fail "import into $size: $out"
  for text in "Failed to install US4MD81M" "$WORK/small/senc/working/ENC/4/US4MD81M/" "Result 2"; do
    [[ "$out" == *"$text"* ]] || fail "import into $size: no '$text' in: $out"
  done
  [[ "$out" == *"Disk full"* || "$out" == *"not enough space"* || "$out" == *"No space left"* ||
     "$out" == *"File too large"* || "$out" == *"too large"* ]] || fail "import into $size: no full disk in: $out"
  [[ "$out" != *"std::exception of type"* ]] || fail "import into $size: a type name in: $out"
  [[ "$out" != *$'\nleft '* ]] || fail "import into $size left files in working/: $out"
done

# An import's address space is held to a few hundred megabytes whatever the
# machine's processor count: the sample cells install under a 1 GB limit.
# (The address sanitizer's reservations leave no room for a limit. The
# libraries are read whole first: grep -q ending early would stop ldd with
# SIGPIPE, which pipefail counts as no match.)
libraries="$(ldd "$TOOL")"
if [[ "$libraries" != *libasan* ]]; then
  "$TOOL" create "$WORK/limited" >/dev/null || fail "create for the limited import"
  out="$(ulimit -v 1000000; "$TOOL" import "$WORK/limited" "$DATA/s57/ecdis_chart1" 2>&1)" ||
    fail "the import under a 1 GB address limit: $out"
  [[ "$out" == *"14 new cells"*"0 cells failed"* ]] || fail "the import under a 1 GB address limit: $out"
  # Under 150 to 400 MB memory runs out on some thread or other, the cell
  # threads', the pool's and the side steps' alike: the import never ends
  # the process, every cell that did not install is reported failed, and
  # it exits 0 or 1.
  for mb in 150 160 170 180 190 200 220 240 260 280 300 350 400 150 160 170 180 200; do
    rm -rf "$WORK/limited"
    "$TOOL" create "$WORK/limited" >/dev/null || { fail "create for the import under $mb MB"; continue; }
    out="$(ulimit -v $((mb * 1024)); "$TOOL" import "$WORK/limited" "$DATA/s57/ecdis_chart1" 2>&1)"
    rc=$?
    summary="$(grep -o '[0-9]* new cells\?, .* cells\? failed' <<<"$out")"
    newcells=${summary%% new*}; failed=${summary##*withdrawn, }; failed=${failed%% cell*}
    if [[ $rc -gt 1 || "$out" == *"terminate called"* || "$out" == *"Fatal glibc error"* ]]; then
      fail "the import under $mb MB ended with $rc: $out"
    elif [[ -z "$summary" ]]; then
      # Memory ran out before the cells' threads: the import failed, said so.
      [[ $rc -eq 1 && "$out" == *"senctool: "* ]] || fail "the import under $mb MB: $out"
    elif [[ $((newcells + failed)) -lt 14 || $(grep -c "^Failed to install AA" <<<"$out") -ne $((14 - newcells)) ||
            "$out" == *$'\n (Thread'* || "$out" == *$'\nOut of memory\n'* ]]; then
      fail "the import under $mb MB did not report each cell with its step: $out"
    fi
  done
fi

exit $((failures > 0))
