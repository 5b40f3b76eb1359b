#!/usr/bin/env bash
# Smoke test of the desktop program on a real X server (Xvfb): on a temporary installation
# (drive C: mapped to a temporary folder, the program copied into its program folder) upfold
# shows its main window and ends cleanly on SIGTERM; with a refused working date it shows the
# error box, never the main window, and ends with status 1 without touching the registry; so
# does a start without a registry file, which makes none.
set -euo pipefail

# Status of the part inside X when its server does not answer: the outer part tries another.
unreachable=75
if [[ "${1:-}" != --inside-x ]]; then
  xlog=$(mktemp)
  trap 'rm -f "$xlog"' EXIT
  # -noreset: by default the server resets when its last client leaves, and a program that
  # connects during the reset is refused; here one program after another connects and leaves.
  for attempt in 1 2 3; do
    status=0
    xvfb-run -a -n $((100 + RANDOM % 800)) -e "$xlog" -s "-noreset -nolisten tcp" bash "$0" --inside-x ||
      status=$?
    [[ $status -eq 0 ]] && exit 0
    [[ $status -eq $unreachable ]] && echo "attempt $attempt: the X server did not answer; its log:" ||
      echo "the X server's log:"
    cat "$xlog"
    [[ $status -eq $unreachable ]] || exit $status
  done
  exit 1
fi

# A server that xvfb-run reported ready has been seen not to answer on a loaded machine.
for ((i = 0; i < 100; i++)); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || exit $unreachable

program="${UPFOLD_BINARY_DIR:?UPFOLD_BINARY_DIR is not set}/src/upfold"
[[ -x "$program" ]] || { echo "FAIL: $program has not been built"; exit 1; }

root=$(mktemp -d)
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root/C/MFW/PGM" "$root/C/MFW/DATA"
cp "$program" "$root/C/MFW/PGM/upfold"
export MARROWFIELD_REGISTRY="$root/registry.reg"
cat > "$MARROWFIELD_REGISTRY" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices]
"C:"="$root/C"

[HKEY_LOCAL_MACHINE\\Software\\Verrin\\Marrowfield\\Host]
"WSID"="01"

[HKEY_LOCAL_MACHINE\\Software\\Verrin\\Marrowfield\\Host\\H_Data]
"H_0"="C:\\\\MFW\\\\DATA"
"D_0"="Smoke test office"
REG

fail() { echo "FAIL: $*"; xwininfo -root -tree | grep '"' || true; exit 1; }

# True once a top-level window with exactly this name exists (polled for up to 60 seconds: a loaded machine starts it slowly).
window_appears() {
  local i
  for ((i = 0; i < 600; i++)); do
    xwininfo -root -tree | grep -qF "\"$1\":" && return 0
    sleep 0.1
  done
  return 1
}

window_exists() { xwininfo -root -tree | grep -qF "\"$1\":"; }

# True once no window has this name any more (the server may take a moment after an exit).
window_disappears() {
  local i
  for ((i = 0; i < 200; i++)); do
    window_exists "$1" || return 0
    sleep 0.1
  done
  return 1
}

# Sends SIGTERM and returns the program's exit status.
terminate() {
  local status=0
  kill -TERM "$pid"
  wait "$pid" || status=$?
  pid=""
  return "$status"
}

# 1. A good start: the main window appears; the program folder is taken from where it runs.
"$root/C/MFW/PGM/upfold" 461211 "" Marrowfield 01 N "" &
pid=$!
window_appears "Import Remote " || fail "the main window did not appear"
grep -qF '"HD"="C:\\MFW\\PGM"' "$MARROWFIELD_REGISTRY" || fail "HD was not set to the program folder"
status=0
terminate || status=$?
[[ $status -eq 0 ]] || fail "exit status $status after SIGTERM, expected 0"
window_disappears "Import Remote " || fail "the main window is still there"
echo "ok: main window shown, clean exit"

# 2. A refused working date: the error box, no main window, status 1, registry untouched.
before=$(md5sum < "$MARROWFIELD_REGISTRY")
"$root/C/MFW/PGM/upfold" 000101 "" Marrowfield 01 N "" &
pid=$!
window_appears "Error" || fail "the launch error box did not appear"
window_exists "Import Remote " && fail "the main window appeared despite the refused date"
status=0
terminate || status=$?
[[ $status -eq 1 ]] || fail "exit status $status after the refused date, expected 1"
[[ "$(md5sum < "$MARROWFIELD_REGISTRY")" == "$before" ]] || fail "the registry was changed"
echo "ok: refused working date"

# 3. No office: a registry file that does not exist is named in the error box; no main window,
# status 1, and no registry file is made.
MARROWFIELD_REGISTRY="$root/typo.reg" "$root/C/MFW/PGM/upfold" 461211 "" Marrowfield 01 N "" &
pid=$!
window_appears "Error" || fail "the error box did not appear without a registry file"
window_exists "Import Remote " && fail "the main window appeared without a registry file"
status=0
terminate || status=$?
[[ $status -eq 1 ]] || fail "exit status $status without a registry file, expected 1"
[[ -e "$root/typo.reg" ]] && fail "a registry file was made"
echo "ok: no office, no start"
