#!/usr/bin/env bash
# Installs ImportEnc's client component into a fresh prefix, builds the
# installed client from that prefix alone (no include path or library of the
# build), and runs it against the program on a private session bus and a
# private display, in a registry of its own:
#   test_installed_client.sh BUILD IMPORTENC CXX SOURCE EXCHANGE_SET
set -euo pipefail
BUILD="$1" IMPORTENC="$2" CXX="$3" SOURCE="$4" SET="$5"
DIR="$(mktemp -d "${TMPDIR:-/tmp}/qv-encclient-XXXXXX")"
BUS_PID="" XVFB_PID=""
cleanup() {
  [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$DIR/sdk"
cmake --install "$BUILD" --prefix "$prefix" --component importenc_client >/dev/null \
  || fail "installing the client component failed"
for file in include/ImportEncCom.h include/ImportEncComProxies.h include/plat/com/DispatchProxy.h \
            include/plat/com/Client.h include/plat/com/EventSink.h lib/libplatcom.so; do
  [ -e "$prefix/$file" ] || fail "the installed client component lacks $file"
done
# The sanitizer flags of the libraries, when the build has them, so that the
# client's runtime comes first as the installed library needs it.
read -r -a flags <<<"${QV_CLIENT_CXXFLAGS:-}"
"$CXX" -std=c++20 -Wall -Wextra -Wpedantic -Werror "${flags[@]}" -I "$prefix/include" "$SOURCE" \
  -o "$DIR/importenc_installedclient" -L "$prefix/lib" -lplatcom "-Wl,-rpath,$prefix/lib" \
  || fail "the client does not build from the installed headers alone"

bus_info="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus_info")"
BUS_PID="$(sed -n 2p <<<"$bus_info")"
display_file="$DIR/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$display_file" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || fail "Xvfb gave no display"
export DISPLAY=":$(tr -d '\n' <"$display_file")"
export QV_REGISTRY_USER_DIR="$DIR/registry" QV_REGISTRY_MACHINE_DIR="$DIR/registry-machine"
export XDG_CONFIG_HOME="$DIR/config" XDG_DATA_HOME="$DIR/data"
"$IMPORTENC" /RegServer || fail "ImportEnc /RegServer failed"

out="$("$DIR/importenc_installedclient" "$DIR/senc" "$SET" 2>&1)" || fail "the client failed:
$out"
echo "$out"
expected="Aggregating create: 0x80040110
GetIDsOfNames(NoSuchMember): 0x80020006
CreateSencFolder by name: done
Advise with a sink of other events: 0x80040202
Advise: cookie 1
Events: OnFinished after some progress and some message events
Busy afterwards: false"
[ "$out" = "$expected" ] || fail "the client answered otherwise than expected:
$expected"
[ -n "$(find "$DIR/senc/cells" -name '*.entry' -print -quit)" ] || fail "no cell was installed into the SENC"
echo "importenc_installedclient: passed"
