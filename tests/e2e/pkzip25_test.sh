#!/usr/bin/env bash
# pkzip25 on its own: the validation package's command line, bare names in the archive, an
# exit status of 0 only when every listed file was added, and an earlier archive left as it was
# when a new one could not be made.
set -euo pipefail

build="${UPFOLD_BINARY_DIR:?UPFOLD_BINARY_DIR is not set}"
zip="$build/tools/pkzip25/pkzip25"
[[ -x "$zip" ]] || { echo "FAIL: $zip has not been built"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/c/MFW/DATA/SUB" "$work/c/TRANSFER"
cat >"$work/registry.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices]
"C:"="$work/c"
REG
export MARROWFIELD_REGISTRY="$work/registry.reg"
printf 'employees' >"$work/c/MFW/DATA/YEmpl.lf"
printf 'cases' >"$work/c/MFW/DATA/ycase.lf"
printf 'options' >"$work/c/MFW/DATA/SUB/Sysop.lc"
# DOS paths in any case, CR LF line ends, a blank line.
printf 'C:\\MFW\\DATA\\YEMPL.LF\r\nc:\\mfw\\data\\YCase.lf\r\n\r\nC:\\MFW\\DATA\\SUB\\Sysop.lc\r\n' \
  >"$work/c/MFW/DATA/remlist.01"
archive="$work/c/TRANSFER/Remmast.zip"

"$zip" -add -span 'C:\TRANSFER\Remmast.zip' '@C:\MFW\DATA\Remlist.01' >"$work/out" 2>"$work/err" ||
  fail "a complete list ended with status $?: $(cat "$work/err")"
[[ "$(unzip -Z1 "$archive" | sort | tr '\n' ' ')" == "Sysop.lc YEmpl.lf ycase.lf " ]] ||
  fail "names in the archive: $(unzip -Z1 "$archive" | tr '\n' ' ')"
unzip -t "$archive" >/dev/null || fail "unzip -t refuses the archive"
[[ "$(unzip -p "$archive" YEmpl.lf)" == employees ]] || fail "YEmpl.lf does not hold its bytes"
cp "$archive" "$work/first.zip"

# A listed file that is missing: named on standard error, a nonzero status, the old archive kept.
printf 'C:\\MFW\\DATA\\YEmpl.lf\r\nC:\\MFW\\DATA\\YClient.lf\r\n' >"$work/c/MFW/DATA/remlist.01"
status=0
"$zip" -add -span 'C:\TRANSFER\Remmast.zip' '@C:\MFW\DATA\remlist.01' >/dev/null 2>"$work/err" ||
  status=$?
[[ $status -ne 0 ]] || fail "a missing file ended with status 0"
grep -q 'C:\\MFW\\DATA\\YClient.lf' "$work/err" || fail "the missing file is not named: $(cat "$work/err")"
cmp -s "$archive" "$work/first.zip" || fail "the earlier archive was changed"
[[ -z "$(find "$work/c/TRANSFER" -name '.*')" ]] || fail "a temporary file was left behind"

# The archive's folder on a drive that is not mapped, and command lines that are no request.
status=0
"$zip" -add -span 'Q:\Remmast.zip' 'C:\MFW\DATA\YEmpl.lf' >/dev/null 2>"$work/err" || status=$?
[[ $status -eq 1 ]] || fail "an unmapped drive ended with status $status"
grep -q 'Q:\\Remmast.zip' "$work/err" || fail "the archive is not named: $(cat "$work/err")"
for args in "" "-add -span" "-move C:\\x.zip C:\\MFW\\DATA\\YEmpl.lf"; do
  status=0
  # shellcheck disable=SC2086
  "$zip" $args >/dev/null 2>&1 || status=$?
  [[ $status -eq 2 ]] || fail "'pkzip25 $args' ended with status $status, not 2"
done
echo "pkzip25: every check passed"
