#!/usr/bin/env bash
# The desktop program end to end in a real X server (Xvfb, no window manager), driven by xdotool
# as a person would drive it.
#   end_to_end_test.sh CASE QUENBRAX WRITE_WORKBOOK QUENBRAX_CONVERT [X_CLOSE_WINDOW]
# CASE:
#   convert  press the button, type the workbook's name into the file dialog, type 12 into the
#            row prompt; the output ID_V-7-row_12.phrq is left next to the workbook, with the
#            same bytes as quenbrax-convert writes for that row, and the program exits with 0.
#   cancel   press the button, Escape in the file dialog; the failure report appears, Return
#            dismisses it, the program exits with 1 and no file is left.
#   close    close the window before pressing the button; the program exits with 0 and no file
#            is left.
#   open     start the program with the workbook's name as its argument (as a file manager's
#            "Open with" does), press the button: no file dialog, the row prompt comes at once;
#            type 12; the same output as in convert is left, and the program exits with 0.
# Every wait is bounded (polling with a deadline); only processes this script started are ended.
set -euo pipefail

case_name=$1
quenbrax=$2
write_workbook=$3
quenbrax_convert=$4
x_close_window=${5:-}

readonly kWaitSeconds=20

work=$(mktemp -d)
xvfb_pid=""
program_pid=""

cleanup() {
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [[ -n "$xvfb_pid" ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  if [[ -s "$work/program.log" ]]; then
    echo "--- program output" >&2
    cat "$work/program.log" >&2
  fi
  if [[ -n "${folder:-}" && -d "$folder" ]]; then
    echo "--- the folder" >&2
    ls -l "$folder" >&2
  fi
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
    echo "--- the program's windows" >&2
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '.' 2>/dev/null); do
      echo "$id $(xdotool getwindowname "$id")" >&2
    done
  fi
  exit 1
}

# Runs "$@" every 0.1 s until it succeeds or kWaitSeconds have passed.
wait_until() {
  local deadline=$((SECONDS + kWaitSeconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The one visible window of the program whose title matches the regular expression $1 and
# which is not one of the window ids that follow. Prints its id; fails while there is none.
find_window() {
  local pattern=$1
  shift
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name "$pattern" 2>/dev/null); do
    local known=0 other
    for other in "$@"; do [[ "$id" == "$other" ]] && known=1; done
    if ((known == 0)); then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Waits for such a window and prints its id.
await_window() {
  local id=""
  local deadline=$((SECONDS + kWaitSeconds))
  until id=$(find_window "$@"); do
    ((SECONDS < deadline)) || return 1
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  echo "$id"
}

# Gives the keyboard to a window (there is no window manager to do it) and waits until it has it.
focus_window() {
  xdotool windowfocus "$1"
  wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$1"
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# Waits for the program to exit and checks its exit status.
expect_exit_status() {
  wait_until program_ended || fail "the program did not exit within ${kWaitSeconds} s"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [[ "$status" == "$1" ]] || fail "exit status $status, expected $1"
}

# The folder holds exactly the files named, nothing else.
expect_files() {
  local expected actual
  expected=$(printf '%s\n' "$@" | sort)
  actual=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | sort)
  [[ "$actual" == "$expected" ]] || fail "the folder holds [$actual], expected [$expected]"
}

# A real X server on a free display; it writes the display number to the given descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until grep -q '^[0-9]' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

folder="$work/folder"
mkdir -p "$folder"
"$write_workbook" "$folder/vzorci.xlsx"

# The output of row 12 of the workbook: sixteen CR LF lines, with the bytes quenbrax-convert
# writes for the same row.
expect_row_12_output() {
  expect_files vzorci.xlsx ID_V-7-row_12.phrq
  local output="$folder/ID_V-7-row_12.phrq"
  [[ $(grep -c $'\r$' "$output") == 16 && $(wc -l <"$output") == 16 ]] ||
    fail "the output does not have sixteen CR LF lines"
  local line
  for line in "Database minteq.v4.dat" "Solution 1" "units mg/l" "# ID: V-7 " \
    "# Vrsta v Excelovi tabeli: 12" "pH 7.45 " "N(-3) 0.12 as NH4" "Mn 3 ug/l"; do
    grep -qxF "$line"$'\r' "$output" || fail "the output lacks the line [$line]"
  done
  # The window's run and the command line's run write the same bytes for the same row.
  mkdir "$work/cli"
  cp "$folder/vzorci.xlsx" "$work/cli/vzorci.xlsx"
  (cd "$work/cli" && LC_ALL=C.UTF-8 "$quenbrax_convert" vzorci.xlsx 12 >/dev/null) ||
    fail "quenbrax-convert failed on the same row"
  cmp "$output" "$work/cli/ID_V-7-row_12.phrq" ||
    fail "the output differs from quenbrax-convert's"
}

# The program's arguments: the workbook only when it is opened with the program.
program_arguments=()
[[ "$case_name" == open ]] && program_arguments=(vzorci.xlsx)

# Qt's own dialogs, whatever platform theme the machine has; the real X server.
(
  cd "$folder"
  export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= LC_ALL=C.UTF-8
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  exec "$quenbrax" "${program_arguments[@]}"
) >"$work/program.log" 2>&1 &
program_pid=$!

main=$(await_window '^Quenbrax$') || fail "the main window did not appear"

case "$case_name" in
  convert)
    # The button, cmdLoad, spans 72..385 x 368..425 in the window.
    xdotool mousemove --window "$main" 228 396 click 1
    dialog=$(await_window '.' "$main") || fail "the file dialog did not appear"
    focus_window "$dialog" || fail "the file dialog did not take the keyboard"
    xdotool type --delay 20 "vzorci.xlsx"
    xdotool key Return
    prompt=$(await_window 'Input line number$' "$main" "$dialog") ||
      fail "the row prompt did not appear"
    # The preview of the sheet is shown while the row is asked, and the prompt, in front of it,
    # has the keyboard without help.
    find_window '^vzorci\.xlsx: analize$' >/dev/null || fail "the workbook preview is not shown"
    wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
      fail "the row prompt did not get the keyboard"
    xdotool type --delay 20 "12"
    xdotool key Return
    expect_exit_status 0
    expect_row_12_output
    ;;
  open)
    # The window waits for the button as it does without a workbook.
    sleep 0.5
    program_ended && fail "the program ended before the button was pressed"
    xdotool mousemove --window "$main" 228 396 click 1
    prompt=$(await_window 'Input line number$' "$main") ||
      fail "the row prompt did not appear"
    preview=$(find_window '^vzorci\.xlsx: analize$') || fail "the workbook preview is not shown"
    # Nothing else is shown: no file dialog came before the prompt.
    find_window '.' "$main" "$prompt" "$preview" >/dev/null &&
      fail "a window other than the main window, the preview and the row prompt is shown"
    wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
      fail "the row prompt did not get the keyboard"
    xdotool type --delay 20 "12"
    xdotool key Return
    expect_exit_status 0
    expect_row_12_output
    ;;
  cancel)
    xdotool mousemove --window "$main" 228 396 click 1
    dialog=$(await_window '.' "$main") || fail "the file dialog did not appear"
    focus_window "$dialog" || fail "the file dialog did not take the keyboard"
    xdotool key Escape
    box=$(await_window '^Quenbrax$' "$main" "$dialog") || fail "the failure report did not appear"
    program_ended && fail "the program ended before the failure report was dismissed"
    focus_window "$box" || fail "the failure report did not take the keyboard"
    xdotool key Return
    expect_exit_status 1
    expect_files vzorci.xlsx
    ;;
  close)
    [[ -n "$x_close_window" ]] || fail "no x_close_window helper"
    "$x_close_window" "$main"
    expect_exit_status 0
    expect_files vzorci.xlsx
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "PASS ($case_name)"
