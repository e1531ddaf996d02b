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
