#!/usr/bin/env bash
# End-to-end checks of venctool: usage: test_venctool.sh VENCTOOL VPFTOOL SHARED_DATA
set -uo pipefail
TOOL="$1"
VPFTOOL="$2"
DATA="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/registry"
export QV_REGISTRY_MACHINE_DIR="$WORK/machine"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# create on an empty folder: the marker's two CR LF lines, the sub-folders,
# and the run log of the day noting it.
VENC="$WORK/venc"
mkdir -p "$VENC"
day_before="$(date -u +%Y%m%d)"
out="$("$TOOL" create "$VENC" 2>&1)" || fail "create: $out"
[[ "$out" == "Created DNC Chart Folder $VENC/" ]] || fail "create printed: $out"
content="$(cat "$VENC/quarvane.venc"; echo x)"
content="${content%x}"
[[ "$content" =~ ^[0-9]{8}T[0-9]{6}Z$'\r\n'"$VENC/"$'\r\n'$ ]] || fail "marker: $(od -An -c "$VENC/quarvane.venc")"
[[ "${content:0:8}" == "$day_before" || "${content:0:8}" == "$(date -u +%Y%m%d)" ]] ||
  fail "marker date is not today's in UTC: $content"
[[ -d "$VENC/database" && -d "$VENC/working" ]] || fail "sub-folders: $(ls "$VENC")"
logs=("$VENC"/log/*.log)
[[ ${#logs[@]} -eq 1 && -f "${logs[0]}" && "${logs[0]}" != *"(T)"* ]] || fail "run log: ${logs[*]}"
grep -q "  Created DNC Chart Folder $VENC/"$'\r$' "${logs[0]}" || fail "log line: $(cat -A "${logs[0]}")"

# The SDK's reader opens it: no database yet.
out="$("$VPFTOOL" venc "$VENC" 2>&1)" || fail "vpftool venc: $out"
[[ "$out" == *"Databases: 0"* ]] || fail "vpftool venc on the new VENC: $out"

# A second create is refused and leaves the marker.
before="$(od -An -c "$VENC/quarvane.venc")"
out="$("$TOOL" create "$VENC" 2>&1)" && fail "second create succeeded: $out"
[[ "$out" == *"This folder is already a valid VENC"* && "$out" == *"m_folder($VENC/)"* ]] ||
  fail "second create: $out"
[[ "$(od -An -c "$VENC/quarvane.venc")" == "$before" ]] || fail "the marker changed"

# A folder holding only "log/" is not empty.
mkdir -p "$WORK/logonly/log"
out="$("$TOOL" create "$WORK/logonly" 2>&1)" && fail "create on log/ succeeded: $out"
[[ "$out" == *"Cannot create VENC - Folder is not empty"* ]] || fail "create on log/: $out"
[[ ! -e "$WORK/logonly/quarvane.venc" ]] || fail "a marker was left in logonly"

# A missing folder is made, then the VENC.
"$TOOL" create "$WORK/new/venc" >/dev/null || fail "create on a missing folder"
[[ -f "$WORK/new/venc/quarvane.venc" ]] || fail "no marker in the missing folder"

# list: the database copied under "database/", by the reader's names.
cp -r "$DATA/vpf/dnc17/DNC17" "$VENC/database/"
out="$("$TOOL" list "$VENC" 2>&1)" || fail "list: $out"
[[ "$out" == "DNC17" ]] || fail "list printed: $out"
out="$("$VPFTOOL" venc "$VENC" 2>&1)" || fail "vpftool venc: $out"
[[ "$out" == *'Database: DNC17 "DNC17"'* && "$out" == *"Databases: 1"* ]] || fail "vpftool venc: $out"
out="$("$TOOL" list "$WORK/logonly" 2>&1)" && fail "list of a plain folder succeeded: $out"
[[ "$out" == *"Not a valid DNC Chart Folder"* ]] || fail "list of a plain folder: $out"

# install into a new VENC whose path holds a blank: the database copied
# whole, the marker touched at the end, the SDK's reader lists it.
V2="$WORK/v enc2"
"$TOOL" create "$V2" >/dev/null || fail "create $V2"
touch -d "2001-01-01" "$V2/quarvane.venc"
out="$("$TOOL" install "$V2" "$DATA/vpf/dnc17/DNC17" 2>&1)" || fail "install: $out"
[[ "$out" == *"Installing library: COA17D/"* && "$out" == *"Finished"* ]] || fail "install printed: $out"
diff -r "$V2/database/DNC17" "$DATA/vpf/dnc17/DNC17" >/dev/null || fail "installed copy differs"
[[ "$(stat -c %Y "$V2/quarvane.venc")" -gt 978307200 ]] || fail "the marker was not touched"
out="$("$VPFTOOL" venc "$V2" 2>&1)" || fail "vpftool venc: $out"
[[ "$out" == *'Database: DNC17 "DNC17"'* ]] || fail "vpftool venc after install: $out"

# A second install merges: a library only installed stays.
mkdir -p "$V2/database/DNC17/EXTRA" && echo x >"$V2/database/DNC17/EXTRA/LHT"
out="$("$TOOL" install "$V2" "$DATA/vpf/dnc17/DNC17" 2>&1)" || fail "second install: $out"
[[ -f "$V2/database/DNC17/EXTRA/LHT" ]] || fail "the installed library went"

# A source whose header differs is refused and nothing changes.
cp -r "$DATA/vpf/dnc17/DNC17" "$WORK/other"
chmod -R u+w "$WORK/other"
printf 'X' | dd of="$WORK/other/DHT" bs=1 seek=1700 conv=notrunc 2>/dev/null
touch -d "2001-01-01" "$V2/quarvane.venc"
out="$("$TOOL" install "$V2" "$WORK/other" 2>&1)" && fail "a differing header was installed: $out"
[[ "$out" == *"File already installed - DHT"* ]] || fail "differing header: $out"
rm -r "$V2/database/DNC17/EXTRA"
diff -r "$V2/database/DNC17" "$DATA/vpf/dnc17/DNC17" >/dev/null || fail "the refused install changed the copy"

# The install-only runs are in the VENC's log: source, libraries, result.
grep -q "  Installing DNC database DNC17 from $DATA/vpf/dnc17/DNC17/"$'\r$' "$V2"/log/*.log || fail "no install line in the log"
grep -q "  Installing library: COA17D/"$'\r$' "$V2"/log/*.log || fail "no library line in the log"
grep -q "  Finished installing DNC database DNC17 into $V2/database/DNC17/ (merged with the installed copy)"$'\r$' \
  "$V2"/log/*.log || fail "no result line in the log"

# Damaged sources are refused naming the file, and the copy stays: a cut
# library attribute table, flipped bytes in a coded field of a feature
# table, a zip cut short.
cp -r "$DATA/vpf/dnc17/DNC17" "$WORK/damaged" && chmod -R u+w "$WORK/damaged"
truncate -s 100 "$WORK/damaged/LAT"
out="$("$TOOL" install "$V2" "$WORK/damaged" 2>&1)" && fail "a cut LAT was installed: $out"
[[ "$out" == *"The DNC database is damaged or incomplete - $WORK/damaged/LAT: the header length"* ]] || fail "cut LAT: $out"
rm -r "$WORK/damaged" && cp -r "$DATA/vpf/dnc17/DNC17" "$WORK/damaged" && chmod -R u+w "$WORK/damaged"
header=$(od -An -tu4 -N4 "$WORK/damaged/COA17D/HYD/SOUNDP.PFT" | tr -d ' ')
printf '\x7f\x3c' | dd of="$WORK/damaged/COA17D/HYD/SOUNDP.PFT" bs=1 seek=$((4 + header + 35 * 2 + 9)) conv=notrunc 2>/dev/null
out="$("$TOOL" install "$V2" "$WORK/damaged" 2>&1)" && fail "a flipped SOUNDP.PFT was installed: $out"
[[ "$out" == *"$WORK/damaged/COA17D/HYD/SOUNDP.PFT: row 3, column acc: the value"* ]] || fail "flipped SOUNDP.PFT: $out"
diff -r "$V2/database/DNC17" "$DATA/vpf/dnc17/DNC17" >/dev/null || fail "a refused source changed the copy"
head -c 1000 "$DATA/vpf/dnc17_zip/coa17d.zip" >"$WORK/cut.zip"
out="$("$TOOL" install "$V2" "$WORK/cut.zip" 2>&1)" && fail "a cut zip was installed: $out"
[[ "$out" == *"Failed to open the zip archive - $WORK/cut.zip: "* ]] || fail "cut zip: $out"

# A database missing a coverage, a tile folder, or holding a linked table
# is refused naming the part, and the copy stays.
for kind in coverage tile link; do
  rm -rf "$WORK/damaged" && cp -r "$DATA/vpf/dnc17/DNC17" "$WORK/damaged" && chmod -R u+w "$WORK/damaged"
  case $kind in
  coverage) rm -r "$WORK/damaged/COA17D/HYD"; named="$WORK/damaged/COA17D/HYD: the coverage HYD is missing" ;;
  tile) rm -r "$WORK/damaged/COA17D/HYD/GJNG"; named="$WORK/damaged/COA17D/HYD/GJNG: the tile GJNG is missing" ;;
  link) ln -sf "$DATA/vpf/dnc17/DNC17/COA17D/HYD/SOUNDP.PFT" "$WORK/damaged/COA17D/HYD/SOUNDP.PFT"
        named="$WORK/damaged/COA17D/HYD/SOUNDP.PFT: a symbolic link" ;;
  esac
  out="$("$TOOL" install "$V2" "$WORK/damaged" 2>&1)" && fail "without the $kind it was installed: $out"
  [[ "$out" == *"The DNC database is damaged or incomplete - $named"* ]] || fail "without the $kind: $out"
done
diff -r "$V2/database/DNC17" "$DATA/vpf/dnc17/DNC17" >/dev/null || fail "a refused source changed the copy"

# A merge stopped between its two moves (where folders cannot be
# exchanged): the installed copy kept aside in working/, the merged one
# beside it, database/ without the database. Readers take the kept copy;
# venctool list, a writer, finishes the merge from the merged copy.
V3="$WORK/venc3"
"$TOOL" create "$V3" >/dev/null || fail "create $V3"
cp -r "$DATA/vpf/dnc17/DNC17" "$V3/working/DNC17_originalfinal_a1" && chmod -R u+w "$V3/working"
echo old >"$V3/working/DNC17_originalfinal_a1/COA17D/LINEAGE.DOC"
cp -r "$DATA/vpf/dnc17/DNC17" "$V3/working/DNC17_merged_b2" && chmod -R u+w "$V3/working"
touch -d "2001-01-01" "$V3/quarvane.venc"
out="$("$VPFTOOL" venc "$V3" 2>&1)" || fail "vpftool venc of a stopped merge: $out"
[[ "$out" == *'Database: DNC17 "DNC17"'* && "$out" == *"Databases: 1"* ]] || fail "vpftool venc of a stopped merge: $out"
out="$("$VPFTOOL" draw "$V3" -o "$WORK/stopped.png" 2>&1)" || fail "vpftool draw of a stopped merge: $out"
[[ "$out" == *"Library DNC17/coa17d"*"drawn"* ]] || fail "vpftool draw of a stopped merge: $out"
[[ -d "$V3/working/DNC17_originalfinal_a1" && ! -e "$V3/database/DNC17" ]] || fail "the reader changed the VENC"
out="$("$TOOL" list "$V3" 2>&1)" || fail "list of a stopped merge: $out"
[[ "$out" == "DNC17" ]] || fail "list of a stopped merge printed: $out"
diff -r "$V3/database/DNC17" "$DATA/vpf/dnc17/DNC17" >/dev/null || fail "list did not finish the merge"
[[ -z "$(ls -A "$V3/working")" ]] || fail "working/ after the recovery: $(ls -A "$V3/working")"
[[ "$(stat -c %Y "$V3/quarvane.venc")" -gt 978307200 ]] || fail "the recovery did not touch the marker"
grep -q "  Finished the interrupted installation of DNC database DNC17"$'\r$' "$V3"/log/*.log ||
  fail "no recovery line in the log"

# A root without libraries: nothing installed, the marker keeps its time.
mkdir -p "$WORK/bare" && cp "$DATA/vpf/dnc17/DNC17/DHT" "$WORK/bare/"
out="$("$TOOL" install "$V2" "$WORK/bare" 2>&1)" && fail "a root without libraries succeeded: $out"
[[ "$out" == *"This folder does not contain any libraries that can be installed"* ]] || fail "bare root: $out"
[[ "$(stat -c %Y "$V2/quarvane.venc")" -eq 978307200 ]] || fail "the marker moved without an install"

# update through a stand-in updater: one run per library with two
# arguments, its report in the VENC's log, a failing status reported.
UPD="$WORK/up dates" && mkdir -p "$UPD" && echo rtp >"$UPD/COA17D.rtp"
out="$("$TOOL" update "$V2" "$UPD" 2>&1)" && fail "update without an updater succeeded: $out"
[[ "$out" == *"Unable to find the updater application"* ]] || fail "no updater: $out"
FAKE="$WORK/fake patch"
printf '#!/bin/sh\nprintf "%%s|" "$#" "$@" >>"%s"\nprintf "report of the updater"\nexit ${FAKE_STATUS:-0}\n' \
  "$WORK/calls" >"$FAKE"
chmod 755 "$FAKE"
out="$("$TOOL" updater "$FAKE" 2>&1)" || fail "updater: $out"
[[ "$out" == "$FAKE" ]] || fail "updater printed: $out"
out="$("$TOOL" update "$V2" "$UPD" 2>&1)" || fail "update: $out"
[[ "$out" == *"Updating Library: $V2/database/DNC17"* && "$out" == *"Finished"* ]] || fail "update printed: $out"
[[ "$(cat "$WORK/calls")" == "2|$V2/database/DNC17/COA17D|$UPD/COA17D.rtp|" ]] || fail "calls: $(cat "$WORK/calls")"
grep -q "  report of the updater" "$V2"/log/*.log || fail "the report is not in the VENC log"
out="$(FAKE_STATUS=3 "$TOOL" update "$V2" "$UPD" 2>&1)" && fail "a failing updater counted as success"
[[ "$out" == *"Update of $V2/database/DNC17/COA17D failed (exit status 3)"* ]] || fail "failing updater: $out"

# Usage.
"$TOOL" >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "no command: not exit 2"
"$TOOL" create >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "create without a folder: not exit 2"

if [[ $failures -ne 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "venctool: all checks passed"
