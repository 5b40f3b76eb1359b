#!/usr/bin/env bash
# upfold without a display: --help and --version print their text and end with status 0; a
# start says in one line that there is no display and names upfold-import, with status 1 (no
# abort, no core file), whether DISPLAY is unset or names a display where no server answers.
set -euo pipefail

program="${UPFOLD_BINARY_DIR:?UPFOLD_BINARY_DIR is not set}/src/upfold"
[[ -x "$program" ]] || { echo "FAIL: $program has not been built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # a core file would land here
export MARROWFIELD_REGISTRY="$work/registry.reg"

fail() { echo "FAIL: $*"; exit 1; }

# A display number nobody serves.
silent=""
for ((n = 271; n < 400; n++)); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then silent=":$n"; break; fi
done
[[ -n "$silent" ]] || fail "no free display number"

# Runs upfold with the given DISPLAY (empty: unset) and arguments; sets status, out, err.
run() {
  local display="$1"
  shift
  status=0
  if [[ -z "$display" ]]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$work/out" 2>"$work/err" ||
      status=$?
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$program" "$@" >"$work/out" \
      2>"$work/err" || status=$?
  fi
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

for display in "" "$silent"; do
  where="${display:-no DISPLAY}"

  run "$display" --help
  [[ $status -eq 0 ]] || fail "--help ($where): status $status, $err"
  [[ "$out" == "Usage: upfold DATE DIAG NAME WSID CONFLICTS AUTOSTART"* ]] ||
    fail "--help ($where) printed: $out"
  grep -q -- "--version" <<<"$out" || fail "--help ($where) does not name --version"
  [[ -z "$err" ]] || fail "--help ($where) wrote to standard error: $err"

  run "$display" --version
  [[ $status -eq 0 ]] || fail "--version ($where): status $status"
  [[ "$out" =~ ^upfold\ [0-9]+(\.[0-9]+)*$ ]] || fail "--version ($where) printed: $out"

  run "$display" 461211 "" Marrowfield 01 N ""
  [[ $status -eq 1 ]] || fail "a start ($where) ended with status $status: $err"
  [[ -z "$out" ]] || fail "a start ($where) wrote to standard output: $out"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "a start ($where) wrote more than one line: $err"
  grep -q "upfold-import" <<<"$err" || fail "a start ($where) does not name upfold-import: $err"
  grep -qi "display" <<<"$err" || fail "a start ($where) does not say a display is missing: $err"
done

compgen -G "$work/core*" >/dev/null && fail "a core file was left"
[[ ! -e "$MARROWFIELD_REGISTRY" ]] || fail "the registry was written"
echo "PASS: upfold without a display"
