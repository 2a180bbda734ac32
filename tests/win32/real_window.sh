#!/usr/bin/env bash
# Pakmor.exe's windows for real, under Wine on a virtual display: the skin's window tests (the
# controls' places, typing and clicking to the saved bytes, the hints' tooltips, the regional
# decimal separator, the boxes, the chooser, screenshots, Pakmor.exe FOLDER) without a window
# manager, then the places, a save and the pages' screenshots again under openbox, then the
# places and the pages' screenshots on a display of 144 dots per inch.
# The screenshots land in SHOT_DIR as PNG.
# Usage: real_window.sh WINDOWS_BUILD_DIR SHOT_DIR   (WINE64 and WINESERVER name Wine's programs)
set -euo pipefail
build=$1 shots=$2
: "${WINE64:?}" "${WINESERVER:?}"
# A prefix and a server of their own: windows need a server whose desktop has the display.
export WINEPREFIX=$build/wine-prefix-display WINEDEBUG=-all
tests=$build/tests/window_tests.exe
[ -f "$tests" ] || { echo "FAIL: no $tests (make windows)" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  "$WINESERVER" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first number without a lock.
for n in $(seq 140 199); do [ -e /tmp/.X$n-lock ] || break; done
Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$WINEPREFIX"
"$WINESERVER" -p30 </dev/null >/dev/null 2>&1
"$WINE64" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
dpi() {  # the display's dots per inch for the programs started next
  "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  "$WINESERVER" -p30 </dev/null >/dev/null 2>&1
}
dpi 96
# The region's own decimal separator, should a stopped run have left its comma behind.
"$WINE64" reg delete 'HKCU\Control Panel\International' /v sDecimal /f >/dev/null 2>&1 || true

run() {  # run NAME [gtest options]: the tests, their screenshots into $work/NAME
  local name=$1
  shift
  mkdir -p "$work/$name"
  SCREENSHOT_DIR="Z:${work//\//\\}\\$name" \
    PAKMOR_EXE="Z:${build//\//\\}\\Pakmor.exe" timeout 200 "$WINE64" "$tests" "$@"
}
status=0
run bare || status=1
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
run openbox --gtest_filter='*EveryNative*:*CtrlS*:*Exit*:*Screenshots*:Program.*' || status=1
dpi 144
run dpi144 --gtest_filter='*EveryNative*:*Screenshots*' || status=1
dpi 96

mkdir -p "$shots"
for f in "$work"/*/*.bmp; do
  [ -e "$f" ] || continue
  convert "$f" "$shots/$(basename "$(dirname "$f")")-$(basename "${f%.bmp}").png"
done
exit $status
