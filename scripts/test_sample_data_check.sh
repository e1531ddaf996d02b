#!/usr/bin/env bash
# scripts/test and scripts/demo in a clone without the sample data beside it:
# one message naming the folder, a non-zero exit, and nothing installed or
# built; with the sample sets there they go on to the set-up.
# usage: test_sample_data_check.sh SCRIPTS_FOLDER
set -uo pipefail
SCRIPTS="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A clone of the scripts alone, in a folder with no shared/ beside it.
mkdir -p "$WORK/top/clone"
cp -r "$SCRIPTS" "$WORK/top/clone/scripts"
# Whatever would install or build only leaves a mark and fails.
mkdir "$WORK/bin"
for stub in apt-get sudo cmake ctest locale-gen; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$stub" "$WORK" >"$WORK/bin/$stub"
  chmod +x "$WORK/bin/$stub"
done
# Every package counts as installed and the Turkish locale as present, so
# that a set-up reached goes straight to its build step (the cmake stub).
printf '#!/bin/sh\necho "install ok installed"\n' >"$WORK/bin/dpkg-query"
printf '#!/bin/sh\necho tr_TR.utf8\n' >"$WORK/bin/locale"
chmod +x "$WORK/bin/dpkg-query" "$WORK/bin/locale"
export PATH="$WORK/bin:$PATH"

# script | QV_SHARED_DATA (- for unset) | the folder the message names
while IFS='|' read -r script data folder; do
  rm -f "$WORK/called"
  folder="${folder//@W@/$WORK}"
  if [[ "$data" == - ]]; then
    err="$(env -u QV_SHARED_DATA "$WORK/top/clone/scripts/$script" 2>&1 >/dev/null)"
  else
    err="$(QV_SHARED_DATA="${data//@W@/$WORK}" "$WORK/top/clone/scripts/$script" 2>&1 >/dev/null)"
  fi
  rc=$?
  [[ $rc -ne 0 ]] || fail "$script ($data): exit 0 without sample data"
  [[ "$(wc -l <<<"$err")" -eq 1 && "$err" == "scripts/$script: the sample data is not at $folder."* ]] ||
    fail "$script ($data): expected one message naming $folder, got: $err"
  [[ "$err" == *"beside the folder shared/"* ]] || fail "$script: the message does not say where the project goes: $err"
  [[ ! -e "$WORK/called" ]] || fail "$script ($data): went on to $(<"$WORK/called")"
  [[ ! -e "$WORK/top/clone/build" ]] || fail "$script ($data): made a build folder"
done <<'TABLE'
test|-|@W@/top/shared/data
demo|-|@W@/top/shared/data
test|@W@/elsewhere|@W@/elsewhere
TABLE

# A sample data folder short of a set names what it lacks.
mkdir -p "$WORK/partial/s57"
err="$(QV_SHARED_DATA="$WORK/partial" "$WORK/top/clone/scripts/test" 2>&1 >/dev/null)" && fail "partial data: exit 0"
[[ "$err" == "scripts/test: the sample data at $WORK/partial lacks bsb cgm geotiff s52 s63 vpf wmm wvs."* ]] ||
  fail "partial data: $err"

# With every set beside the clone both go on to the set-up, which reaches its
# build step; scripts/test builds with the folder it checked.
for set in bsb cgm geotiff s52 s57 s63 vpf wmm wvs; do
  mkdir -p "$WORK/top/shared/data/$set"
done
# script | what the set-up's cmake call holds
while IFS='|' read -r script expected; do
  rm -f "$WORK/called"
  env -u QV_SHARED_DATA "$WORK/top/clone/scripts/$script" >/dev/null 2>&1
  called="$(cat "$WORK/called" 2>/dev/null)"
  [[ "$called" == "cmake -S $WORK/top/clone "*"${expected//@W@/$WORK}"* ]] ||
    fail "$script with the sample data: expected the set-up's cmake call with '$expected', got: $called"
done <<'TABLE'
test|-DQV_SHARED_DATA=@W@/top/shared/data
demo|-G Ninja
TABLE

[[ $failures -eq 0 ]] && echo "sample data check: all checks passed"
exit $((failures > 0))
