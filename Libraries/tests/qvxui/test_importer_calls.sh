#!/usr/bin/env bash
# The command lines of the importer programs, answered before the toolkit
# starts: "--help" prints the program's switches and "--version" its version
# line (exit 0) whatever the display, so they open no window; a session
# without a display gets one line saying a display is needed (exit 1); and
# ImportEnc refuses an argument it does not take with its usage (exit 2).
# The calls that must not reach the toolkit name a display that does not
# exist: a start of the toolkit would fail there and end otherwise.
# usage: test_importer_calls.sh IMPORTARCS IMPORTBSB IMPORTGEOTIFF IMPORTVPF IMPORTENC
set -uo pipefail
declare -A PROGRAM=([ImportArcs]="$1" [ImportBsb]="$2" [ImportGeoTiff]="$3" [ImportVpf]="$4" [ImportEnc]="$5")
# Each program's switches, as its usage names them.
declare -A SWITCHES=([ImportArcs]="-r STORE|-w DAYS|-m MONITOR|-h HELPFILE"
                     [ImportBsb]="-r STORE|-m MONITOR|-h HELPFILE"
                     [ImportGeoTiff]="-r STORE|-m MONITOR|-h HELPFILE"
                     [ImportVpf]="-v VENC|-m MONITOR|-h HELPFILE"
                     [ImportEnc]="-s SENC|-m MONITOR|-h HELPFILE|/Embedding|/RegServer")
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QV_REGISTRY_USER_DIR="$WORK/registry" QV_REGISTRY_MACHINE_DIR="$WORK/machine"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs PROGRAM ARGS... with DISPLAY set to $display (unset when empty), at
# most 60 seconds, keeping its exit code, standard output and errors.
call() {
  local name="$1"; shift
  local -a environment=(-u WAYLAND_DISPLAY -u DISPLAY)
  [[ -n "$display" ]] && environment+=("DISPLAY=$display")
  (cd "$WORK" && env "${environment[@]}" timeout 60 "${PROGRAM[$name]}" "$@" >"$WORK/out" 2>"$WORK/err")
  rc=$?
  out="$(<"$WORK/out")"
  err="$(<"$WORK/err")"
}

for name in "${!PROGRAM[@]}"; do
  for display in "" ":4711"; do
    call "$name" --help
    [[ $rc -eq 0 && "$out" == "usage: $name "* && -z "$err" ]] ||
      fail "$name --help (DISPLAY '$display'): exit $rc, output '$out', errors '$err'"
    IFS='|' read -r -a switches <<<"${SWITCHES[$name]}"
    for switch in "${switches[@]}" --version --help; do
      [[ "$out" == *"  $switch "* ]] || fail "$name --help does not name '$switch': $out"
    done
    call "$name" -m 0 --version
    [[ $rc -eq 0 && "$out" == "$name "* && -z "$err" ]] ||
      fail "$name --version (DISPLAY '$display'): exit $rc, output '$out', errors '$err'"
  done
  display=""
  # Without a display every run ends at once with the reason.
  for args in "" "-m 0" "-h help.chm"; do
    read -r -a words <<<"$args"
    call "$name" "${words[@]}"
    [[ $rc -eq 1 && "$err" == "$name: a display is needed"* && -z "$out" ]] ||
      fail "$name $args without a display: exit $rc, output '$out', errors '$err'"
  done
  # A display that cannot be opened fails the start: exit 1, not the
  # toolkit's own -1.
  display=":4711"
  call "$name"
  [[ $rc -eq 1 && -n "$err" && -z "$out" ]] ||
    fail "$name with a display that cannot be opened: exit $rc, output '$out', errors '$err'"
done

# ImportEnc: what it does not take is refused with its usage, before the
# display is looked at, and nothing is started.
display=":4711"
for args in "-x" "--bogus" "/Bogus" "stray" "-s" "-s $WORK/senc -q" "-m 0 -h" "/EmbeddingPerUser"; do
  read -r -a words <<<"$args"
  call ImportEnc "${words[@]}"
  [[ $rc -eq 2 && "$err" == "ImportEnc: unknown switch"*"usage: ImportEnc "* && -z "$out" ]] ||
    fail "ImportEnc $args: exit $rc, output '$out', errors '$err', expected the usage and exit 2"
done
# What it takes goes on to the display (here none) and fails there, not on
# the command line.
display=""
for args in "-s $WORK/senc" "/s:$WORK/senc -m1" "-s $WORK/senc -m 0 -h help.chm" "/Embedding" "-Automation"; do
  read -r -a words <<<"$args"
  call ImportEnc "${words[@]}"
  [[ $rc -eq 1 && "$err" == "ImportEnc: a display is needed"* ]] ||
    fail "ImportEnc $args without a display: exit $rc, output '$out', errors '$err'"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all importer command lines behave"
