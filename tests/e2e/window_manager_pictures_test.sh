#!/usr/bin/env bash
# The results window and the unmerged-batch dialog as a person sees them on a desktop: on a
# real X server (Xvfb) under a window manager (openbox) their window tests run on the xcb
# platform and keep pictures taken from the screen, frame and title bar included, in the build
# folder: artifacts/results-window-openbox.png and artifacts/unmerged-dialog-openbox.png.
set -euo pipefail

if [[ "${1:-}" != --inside-x ]]; then
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-noreset -nolisten tcp -screen 0 1280x1024x24" bash "$0" --inside-x
fi

build="${UPFOLD_BINARY_DIR:?UPFOLD_BINARY_DIR is not set}"
tests="$build/tests/gui_tests"
[[ -x "$tests" ]] || { echo "FAIL: $tests has not been built"; exit 1; }
command -v openbox >/dev/null || { echo "FAIL: openbox is missing (scripts/install-deps)"; exit 1; }

# The window manager keeps its settings and cache in a folder of its own.
home=$(mktemp -d)
wm=""
cleanup() {
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
XDG_CONFIG_HOME="$home" XDG_CACHE_HOME="$home" openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm=$!

# The manager is up once it names its check window on the root window.
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$wm" 2>/dev/null || { echo "FAIL: openbox ended"; cat "$home/openbox.log"; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" ||
  { echo "FAIL: openbox did not start"; cat "$home/openbox.log"; exit 1; }

# Each window test keeps its picture where UPFOLD_SCREENSHOT says.
take() {
  local picture="$build/artifacts/$1.png" filter="$2"
  rm -f "$picture"
  QT_QPA_PLATFORM=xcb UPFOLD_SCREENSHOT="$picture" "$tests" --gtest_filter="$filter"
  python3 - "$picture" "$3" "$4" <<'PY'
import struct, sys
path, min_w, min_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
try:
    data = open(path, "rb").read(24)
except OSError:
    sys.exit("FAIL: no picture in %s" % path)
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("FAIL: %s is not a PNG picture" % path)
width, height = struct.unpack(">II", data[16:24])
if width < min_w or height < min_h:
    sys.exit("FAIL: a picture of %dx%d is too small for the window" % (width, height))
print("picture: %s (%dx%d)" % (path, width, height))
PY
}

# The results window is 840 pixels wide: a wider picture holds the manager's frame.
take results-window-openbox 'ImportDemoTest.ImportsTheThreeBatchesAndShowsTheirResults' 842 200
take unmerged-dialog-openbox 'UnMergedWindow.KeepsAPictureWithAChoiceMade' 250 250
