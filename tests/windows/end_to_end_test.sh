#!/usr/bin/env bash
# The Windows build end to end under Wine, as a Windows user meets it (scripts/windows --test):
#   end_to_end_test.sh CROSS_BUILD_DIR INSTALLER ZIP
# 1. The zip unpacks into a folder from which quenbrax-convert.exe converts row 12 of
#    examples/vzorci.xlsx and the list 2-24 from a folder named "vzorci čšž", given as an absolute
#    Windows path: the files equal examples/ID_V-7-row_12.phrq and examples/vzorci_rows_2-24.phrq
#    apart from the "# Datum:" lines (Windows writes the date in its user's short form).
# 2. The installer installs silently (/S) into Program Files, with the Start menu entry, the
#    uninstaller registered in Apps & features and "Open with Quenbrax" for .xlsx; the installed
#    quenbrax-convert.exe runs and converts row 12 as the zip's does.
# 3. The installed quenbrax.exe, in a real X server (Xvfb), shows its window; Return presses its
#    button; the file dialog takes the workbook's name and the row prompt 12; the file is written
#    with the same bytes as quenbrax-convert.exe writes; Return dismisses the closing message and
#    the program exits with 0.
# 4. The uninstaller, run silently, leaves no file and no registry entry of Quenbrax behind.
# Wine runs in WINEPREFIX (default: the folder "wine" beside CROSS_BUILD_DIR). Every wait is
# bounded; only processes this script started are ended.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

cross=$1
installer=$2
zip=$3

export WINEPREFIX=${WINEPREFIX:-$(dirname "$cross")/wine} WINEDEBUG=-all LC_ALL=C.UTF-8
# No menu builder: the Start menu entry stays in the prefix, out of the desktop menus of the
# user who runs the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
readonly kWaitSeconds=60

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  for pid in "$program_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "windows end to end: FAIL: $*" >&2
  if [[ -s "$work/program.log" ]]; then
    echo "--- program output" >&2
    cat "$work/program.log" >&2
  fi
  exit 1
}
step() { echo "windows end to end: $*"; }

# Runs "$@" every 0.2 s until it succeeds or kWaitSeconds have passed.
wait_until() {
  local deadline=$((SECONDS + kWaitSeconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

windows_path() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
without_date() { grep -v '^# Datum: ' "$1"; }

# Windows programs find the display of a real X server; nothing here needs a window manager.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until grep -q '^[0-9]' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

folder="$work/vzorci čšž"
mkdir "$folder"
cp examples/vzorci.xlsx "$folder/vzorci.xlsx"
workbook=$(windows_path "$folder/vzorci.xlsx")
[[ "$workbook" == *'\vzorci čšž\vzorci.xlsx' ]] || fail "Wine names the workbook [$workbook]"

# Converts ROWS of the workbook with the quenbrax-convert.exe at $1; checks the file it names on
# standard output against examples/$3 (the date lines aside) and removes it again.
convert_and_compare() {
  local program=$1 rows=$2 example=$3 out printed
  out=$("$wine" "$program" "$workbook" "$rows" 2>"$work/convert.err") ||
    fail "quenbrax-convert.exe $rows failed: $(cat "$work/convert.err")"
  printed=$(printf '%s' "$out" | tr -d '\r')
  [[ "$printed" == "${workbook%\\*}\\"*.phrq ]] ||
    fail "quenbrax-convert.exe $rows printed [$printed], not a file beside the workbook"
  local file
  file=$(unix_path "$printed")
  [[ -f "$file" ]] || fail "the file printed, $printed, is not there"
  diff <(without_date "$file") <(without_date "examples/$example") >"$work/diff" ||
    fail "row(s) $rows differ from examples/$example: $(cat "$work/diff")"
  grep -q '^# Datum: ' "$file" || fail "row(s) $rows have no date line"
  rm "$file"
}

# 1. The zip.
step "the zip"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
portable=$(find "$work/unzipped" -name quenbrax-convert.exe)
[[ -n "$portable" ]] || fail "the zip holds no quenbrax-convert.exe"
for file in quenbrax.exe qt.conf qt_sl.qm README.txt COPYRIGHT.txt licenses/qt.txt; do
  [[ -f "$(dirname "$portable")/$file" ]] || fail "the zip lacks $file"
done
convert_and_compare "$portable" 12 ID_V-7-row_12.phrq
convert_and_compare "$portable" 2-24 vzorci_rows_2-24.phrq
step "the zip's quenbrax-convert.exe converts row 12 and the list 2-24 in \"vzorci čšž\""

# What the registry holds of Quenbrax, one line a key or value.
registry_of_quenbrax() {
  rm -f "$work/registry.reg"
  "$wine" regedit /E "$(windows_path "$work/registry.reg")" >/dev/null 2>&1 ||
    fail "the registry could not be exported"
  iconv -f UTF-16LE -t UTF-8 "$work/registry.reg" | tr -d '\r' | grep -i 'quenbrax' || true
}
# The files of Quenbrax's in the prefix; the temporary folders of the test suite's own aside.
files_of_quenbrax() {
  find "$WINEPREFIX/drive_c" -path '*/Temp' -prune -o -iname '*quenbrax*' -print | sort
}
# The settings that the test suite's runs of the desktop program left are none of the installer's.
"$wine" reg delete 'HKCU\Software\Quenbrax' /f >/dev/null 2>&1 || true
registry_before=$(registry_of_quenbrax)
files_before=$(files_of_quenbrax)

# 2. The installer.
step "the installer, silently"
"$wine" "$installer" /S || fail "the installer failed"
installed="$WINEPREFIX/drive_c/Program Files/Quenbrax"
for file in quenbrax.exe quenbrax-convert.exe qt.conf qt_sl.qm README.txt COPYRIGHT.txt \
  uninstall.exe licenses/qt.txt; do
  [[ -f "$installed/$file" ]] || fail "the installer did not put $file into Program Files"
done
[[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quenbrax.lnk" ]] ||
  fail "no Start menu entry"
# The value $2 of the registry key $1; "(Default)" is the key's own value.
registry_value() {
  local which=(/v "$2")
  [[ "$2" != "(Default)" ]] || which=(/ve)
  "$wine" reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenbrax'
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
[[ "$(registry_value "$uninstall_key" DisplayVersion)" == "$version" ]] ||
  fail "Apps & features does not list Quenbrax $version"
[[ "$(registry_value "$uninstall_key" UninstallString)" == '"C:\Program Files\Quenbrax\uninstall.exe"' ]] ||
  fail "the uninstaller is not registered: [$(registry_value "$uninstall_key" UninstallString)]"
verb='HKLM\Software\Classes\SystemFileAssociations\.xlsx\shell\Quenbrax'
[[ "$(registry_value "$verb" '(Default)')" == "Open with Quenbrax" ]] ||
  fail "no \"Open with Quenbrax\" on .xlsx workbooks"
"$wine" reg query "$verb\\command" 2>/dev/null | tr -d '\r' |
  grep -qF '"C:\Program Files\Quenbrax\quenbrax.exe" "%1"' ||
  fail "\"Open with Quenbrax\" does not start the installed program with the workbook"
out=$("$wine" "$installed/quenbrax-convert.exe" --version | tr -d '\r')
[[ "$out" == "quenbrax-convert $version"$'\n'"inflater: zlib "* ]] ||
  fail "the installed quenbrax-convert.exe --version printed [$out]"
convert_and_compare "$installed/quenbrax-convert.exe" 12 ID_V-7-row_12.phrq
step "installed: the files, the Start menu entry, Apps & features, \"Open with Quenbrax\"; the installed quenbrax-convert.exe runs"

# 3. The installed desktop program in a real X server.
step "the installed quenbrax.exe under Xvfb"
# A visible window of the program's (by its X class) other than the windows named after it,
# with a title matching $1 ("" for any, since Wine leaves the file dialog's X window untitled).
find_window() {
  local pattern=$1 id
  shift
  for id in $(xdotool search --all --onlyvisible --class '^quenbrax\.exe$' 2>/dev/null); do
    local known=0 other
    for other in "$@"; do [[ "$id" == "$other" ]] && known=1; done
    ((known == 0)) || continue
    [[ -z "$pattern" || "$(xdotool getwindowname "$id")" =~ $pattern ]] || continue
    echo "$id"
    return 0
  done
  return 1
}
await_window() {
  local id="" deadline=$((SECONDS + kWaitSeconds))
  until id=$(find_window "$@"); do
    ((SECONDS < deadline)) || return 1
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  echo "$id"
}
# The file dialog starts in the current folder: the folder of the workbook.
(cd "$folder" && exec "$wine" "$installed/quenbrax.exe") >"$work/program.log" 2>&1 &
program_pid=$!
main=$(await_window '^Quenbrax$') || fail "the main window did not appear"
xdotool windowfocus "$main"
sleep 0.5
# Return presses the button, which has the keyboard.
xdotool key Return
dialog=$(await_window "" "$main") || fail "the file dialog did not appear"
sleep 1
xdotool windowfocus "$dialog"
sleep 0.5
xdotool type --delay 30 "vzorci.xlsx"
xdotool key Return
prompt=$(await_window 'Input line number' "$main" "$dialog") || fail "the row prompt did not appear"
sleep 1
xdotool windowfocus "$prompt"
sleep 0.5
xdotool type --delay 30 "12"
xdotool key Return
# The run's closing message; Return dismisses it and the program ends.
closing=$(await_window '^Quenbrax$' "$main" "$dialog" "$prompt") ||
  fail "the closing message did not appear"
[[ -f "$folder/ID_V-7-row_12.phrq" ]] || fail "the program wrote no ID_V-7-row_12.phrq"
sleep 1
xdotool windowfocus "$closing"
sleep 0.5
xdotool key Return
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_until program_ended || fail "the program did not end after the row was given"
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ "$status" == 0 ]] || fail "the program ended with $status"
[[ -f "$folder/ID_V-7-row_12.phrq" ]] || fail "the program wrote no ID_V-7-row_12.phrq"
mv "$folder/ID_V-7-row_12.phrq" "$work/from-window.phrq"
out=$("$wine" "$installed/quenbrax-convert.exe" "$workbook" 12 | tr -d '\r')
cmp "$work/from-window.phrq" "$(unix_path "$out")" ||
  fail "the window's file differs from quenbrax-convert.exe's"
rm "$(unix_path "$out")"
step "the window, the file dialog, the row prompt: row 12 written as quenbrax-convert.exe writes it"

# 4. The uninstaller. It copies itself out of the folder it removes and runs from there, so the
# call returns before it is done.
step "the uninstaller, silently"
"$wine" "$installed/uninstall.exe" /S || fail "the uninstaller failed"
wait_until bash -c '[[ ! -e "$0" ]]' "$installed" ||
  fail "Program Files still holds Quenbrax: $(ls -R "$installed")"
sleep 1
[[ "$(files_of_quenbrax)" == "$files_before" ]] ||
  fail "files of Quenbrax are left: [$(files_of_quenbrax)], before [$files_before]"
# Nothing that was not there before the installer ran; the uninstaller also removes the
# program's settings (HKCU\Software\Quenbrax), wherever they came from.
registry_after=$(registry_of_quenbrax)
registry_left=$(comm -23 <(sort <<<"$registry_after") <(sort <<<"$registry_before"))
[[ -z "$registry_left" ]] ||
  fail "registry entries of Quenbrax are left: [$registry_left], before [$registry_before]"
step "uninstalled: no file and no registry entry of Quenbrax is left"
echo "windows end to end: passed"
