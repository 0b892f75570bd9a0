#!/usr/bin/env bash
# The desktop program end to end in a real X server (Xvfb, no window manager), driven by xdotool
# as a person would drive it.
#   end_to_end_test.sh CASE QUENBRAX WRITE_WORKBOOK QUENBRAX_CONVERT [X_CLOSE_WINDOW]
# Every run that ends well shows the closing message, whose text the test copies as a person
# would (a click into it, Ctrl+A, Ctrl+C) and reads from the clipboard: it must name the file
# written by its full path. Return there is "Close".
# CASE:
#   convert  press the button, type the workbook's name into the file dialog; the preview is
#            shown clear of the row prompt; type 12 into the row prompt; the closing message
#            names ID_V-7-row_12.phrq, which is left next to the workbook, with the same bytes as
#            quenbrax-convert writes for that row, and shows its findings (no temperature, no ion
#            balance); Return closes it, and the program exits with 0.
#   another  as convert, then "Convert another" (Alt+P) in the closing message: a second run in
#            the same program, whose file dialog opens in the workbook's folder (the workbook's
#            bare name is typed); row 13 gives ID_V-8-row_13.phrq, named in its closing message;
#            Close, and the program exits with 0, leaving both files.
#   again    press the button, choose the workbook, type "abc" into the row prompt: the failure
#            report gives error 16; "Try again" (Alt+P) there starts a new run, whose file
#            dialog opens in the workbook's folder; row 12 then converts as in convert, and the
#            program exits with 0.
#   path     Return on the main window presses the button; the keyboard then follows the pointer
#            (the X focus on the root window, the pointer on the file dialog), as on a display
#            without a window manager; type the workbook's absolute path into the file dialog,
#            which shows the workbook's folder, and Return: the row prompt comes; type 12; the
#            same output as in convert is left, and the program exits with 0.
#   cancel   press the button, Escape in the file dialog; the failure report appears, Return
#            (its OK) dismisses it, the program exits with 1 and no file is left.
#   close    close the window before pressing the button; the program exits with 0 and no file
#            is left.
#   half     press the button, choose the workbook, type 2 into the row prompt and pick "half the
#            limit" there: row 2's manganese "<3" is written as "Mn 1.5 ug/l # <3", no findings
#            are shown, the choice is remembered for the next start, and the program exits with 0.
#   findings as half, but with the choice left at "keep": the "<3" is written as typed, the
#            closing message names the file and shows what PHREEQC will do with it, Return
#            dismisses it, and the program exits with 0.
#   pick     press the button, choose the workbook, click row 12's number in the preview and press
#            Return: ID_V-7-row_12.phrq is left, as in convert. Then start the program again,
#            select rows 2 to 24 by dragging over their numbers, press Return (and once more for
#            the findings of row 2): vzorci_rows_2-24.phrq is left, with 23 solutions and the bytes
#            quenbrax-convert writes for "2-24".
#   phreeqc  with PHREEQC set to run after the conversion (the remembered settings name the
#            stand-in for PHREEQC that the tests build, QUENBRAX_PHREEQC_STAND_IN, which copies a
#            recorded output of QUENBRAX_PHREEQC_RUNS_DIR): convert row 12 as in convert; the
#            results window of ID_V-7-row_12.phrq is shown, Return closes it; the closing message
#            names the .phrq, the .out and the .si.tsv, Return dismisses it, the program exits
#            with 0, and the .out and the .si.tsv are left beside the .phrq, the table's line for
#            row 12 naming V-7.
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

# A window's place on the screen: "X Y WIDTH HEIGHT".
window_rect() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Whether two rectangles "X Y WIDTH HEIGHT" share a pixel.
rects_intersect() {
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  ((ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah))
}

# Copies the text of the message window $1 as a person would: a click into the text at $2 $3
# (relative to the window), Ctrl+A, Ctrl+C. Prints it.
copy_text() {
  local window=$1
  printf "" | xclip -selection clipboard -i >/dev/null 2>&1
  focus_window "$window" || return 1
  xdotool mousemove --window "$window" "$2" "$3" click 1
  sleep 0.2
  xdotool key ctrl+a ctrl+c
  wait_until bash -c '[[ -n "$(xclip -selection clipboard -o 2>/dev/null)" ]]' || return 1
  xclip -selection clipboard -o
}

# Waits for the closing message of a run, checks that its text names each of the files given by
# their full paths (and holds the extra text given with -t), and leaves it open with the keyboard;
# sets closing to its window.
await_closing() {
  local expect_text=""
  if [[ "$1" == -t ]]; then
    expect_text=$2
    shift 2
  fi
  closing=$(await_window '^Quenbrax$' "$main") || fail "the closing message did not appear"
  program_ended && fail "the program ended before the closing message was dismissed"
  local text
  # The text fills the dialog's top; the click lands in its first lines.
  text=$(copy_text "$closing" 80 30) || fail "the closing message's text could not be copied"
  local file
  for file in "$@"; do
    grep -qxF "$folder/$file" <<<"$text" || fail "the closing message does not name $folder/$file: [$text]"
  done
  if [[ -n "$expect_text" ]]; then
    grep -qF "$expect_text" <<<"$text" || fail "the closing message lacks [$expect_text]: [$text]"
  fi
  focus_window "$closing" || fail "the closing message did not take the keyboard"
}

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

# A real X server on a display of its own. The number is drawn at random from 100 to 999 rather
# than taken as the lowest free one: a number that another test's server has just given up can
# still lose its socket to that server's shutdown, which leaves the new server unreachable. A
# number in use makes Xvfb give up, and another is drawn. -noreset: the check that the server can
# be reached is its first client, and a server that resets once its last client has gone refuses
# the program's connection for that moment.
start_x_server() {
  local number=$((100 + RANDOM % 900))
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset 2>"$work/xvfb.log" &
  xvfb_pid=$!
  export DISPLAY=":$number"
  wait_until bash -c 'kill -0 "$0" 2>/dev/null || exit 0; xwininfo -root >/dev/null 2>&1' \
    "$xvfb_pid" || return 1
  kill -0 "$xvfb_pid" 2>/dev/null
}
for attempt in 1 2 3 4 5 6 7 8; do
  start_x_server && break
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  ((attempt < 8)) || fail "no X server could be started: $(cat "$work/xvfb.log")"
done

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

# For the phreeqc case: PHREEQC (the stand-in) run after the conversion, as the window's settings
# and the row prompt's remembered choice say, with a database folder that holds minteq.v4.dat.
if [[ "$case_name" == phreeqc ]]; then
  mkdir -p "$work/config/Quenbrax" "$work/database"
  : >"$work/database/minteq.v4.dat"
  printf '[phreeqc]\nprogram=%s\ndatabaseFolder=%s\nrunAfterConversion=true\n' \
    "$QUENBRAX_PHREEQC_STAND_IN" "$work/database" >"$work/config/Quenbrax/Quenbrax.conf"
  echo "copy $QUENBRAX_PHREEQC_RUNS_DIR/single/ID_V-7-row_12.out" \
    >"$folder/ID_V-7-row_12.phrq.script"
fi

# The program's arguments: the workbook only when it is opened with the program.
program_arguments=()
[[ "$case_name" == open ]] && program_arguments=(vzorci.xlsx)

# Qt's own dialogs, whatever platform theme the machine has; the real X server. The program's
# settings go to a folder of this test's own.
export XDG_CONFIG_HOME="$work/config"
start_program() {
  (
    cd "$folder"
    export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= LC_ALL=C.UTF-8
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
    exec "$quenbrax" "${program_arguments[@]}"
  ) >"$work/program.log" 2>&1 &
  program_pid=$!
  main=$(await_window '^Quenbrax$') || fail "the main window did not appear"
}
start_program

# Presses the button, types the workbook's name into the file dialog and waits for the row
# prompt, which has the keyboard; sets dialog, prompt and preview to their windows.
choose_workbook_until_the_prompt() {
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
  preview=$(find_window '^vzorci\.xlsx: analize$') || fail "the workbook preview is not shown"
  wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
    fail "the row prompt did not get the keyboard"
}

# The middle of sheet row $1's number in the preview, relative to the preview window: below the
# table's frame and the 40-pixel column headings, rows of 22 pixels (kPreviewRowHeight); the
# numbers stand in the first pixels from the left.
readonly kNumberX=10
row_y() { echo $((2 + 40 + ($1 - 1) * 22 + 11)); }

# Puts the preview beside the main window and makes it tall enough to show rows 1 to 29; without
# a window manager nothing else places or sizes it.
place_preview() {
  xdotool windowmove "$preview" 500 0 windowsize "$preview" 520 700
  sleep 0.3
}

# Waits until the row prompt has the keyboard back after a pick in the preview.
await_prompt_keyboard() {
  wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
    fail "the row prompt did not keep the keyboard after the pick in the preview"
}

case "$case_name" in
  pick)
    choose_workbook_until_the_prompt
    place_preview
    # A click on row 12's number writes 12 into the prompt, which keeps the keyboard.
    xdotool mousemove --window "$preview" "$kNumberX" "$(row_y 12)" click 1
    await_prompt_keyboard
    xdotool key Return
    await_closing -t "Vrstica 12 / Row 12" ID_V-7-row_12.phrq
    xdotool key Return
    expect_exit_status 0
    expect_row_12_output
    rm "$folder/ID_V-7-row_12.phrq"

    start_program
    choose_workbook_until_the_prompt
    place_preview
    # Dragging over the numbers of rows 2 to 24 selects them; the prompt then holds "2-24".
    xdotool mousemove --window "$preview" "$kNumberX" "$(row_y 2)" mousedown 1
    for row in 4 8 12 16 20 24; do
      xdotool mousemove --window "$preview" "$kNumberX" "$(row_y "$row")"
      sleep 0.05
    done
    xdotool mouseup 1
    await_prompt_keyboard
    xdotool key Return
    # Row 2's value below the detection limit is kept as typed: the findings are shown with the
    # file's name.
    await_closing -t "Vrstica 2 / Row 2" vzorci_rows_2-24.phrq
    xdotool key Return
    expect_exit_status 0
    expect_files vzorci.xlsx vzorci_rows_2-24.phrq
    [[ $(grep -c '^Solution ' "$folder/vzorci_rows_2-24.phrq") == 23 ]] ||
      fail "the list's file does not hold 23 solutions"
    mkdir "$work/cli-list"
    cp "$folder/vzorci.xlsx" "$work/cli-list/vzorci.xlsx"
    (cd "$work/cli-list" && LC_ALL=C.UTF-8 "$quenbrax_convert" vzorci.xlsx "2-24" >/dev/null 2>&1) ||
      fail "quenbrax-convert failed on the same list"
    cmp "$folder/vzorci_rows_2-24.phrq" "$work/cli-list/vzorci_rows_2-24.phrq" ||
      fail "the list's file differs from quenbrax-convert's"
    ;;
  convert)
    choose_workbook_until_the_prompt
    # The preview leaves the prompt clear. It takes the room the 1024 x 768 screen has beside
    # the main window, which is at the top left: from the main window's right edge to the
    # screen's bottom right corner.
    preview_rect=$(window_rect "$preview")
    rects_intersect "$preview_rect" "$(window_rect "$prompt")" &&
      fail "the preview ($preview_rect) covers the row prompt ($(window_rect "$prompt"))"
    read -r px py pw ph <<<"$preview_rect"
    read -r mx my mw mh <<<"$(window_rect "$main")"
    ((px == mx + mw && py == 0 && px + pw == 1024 && py + ph == 768)) ||
      fail "the preview ($preview_rect) does not fill the room right of the main window"
    xdotool type --delay 20 "12"
    xdotool key Return
    await_closing -t "Vrstica 12 / Row 12" ID_V-7-row_12.phrq
    xdotool key Return
    expect_exit_status 0
    expect_row_12_output
    ;;
  another)
    choose_workbook_until_the_prompt
    xdotool type --delay 20 "12"
    xdotool key Return
    await_closing -t "Vrstica 12 / Row 12" ID_V-7-row_12.phrq
    first_pid=$program_pid
    xdotool key alt+p
    # The same program asks again: its file dialog, in the workbook's folder.
    dialog=$(await_window '.' "$main" "$closing") || fail "Convert another showed no file dialog"
    [[ "$program_pid" == "$first_pid" ]] && kill -0 "$program_pid" || fail "the program ended"
    focus_window "$dialog" || fail "the second file dialog did not take the keyboard"
    xdotool type --delay 20 "vzorci.xlsx"
    xdotool key Return
    prompt=$(await_window 'Input line number$' "$main" "$dialog") ||
      fail "the second run's row prompt did not appear"
    wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
      fail "the second row prompt did not get the keyboard"
    xdotool type --delay 20 "13"
    xdotool key Return
    await_closing ID_V-8-row_13.phrq
    xdotool key Return
    expect_exit_status 0
    expect_files vzorci.xlsx ID_V-7-row_12.phrq ID_V-8-row_13.phrq
    grep -qxF $'# ID: V-8 \r' "$folder/ID_V-8-row_13.phrq" || fail "row 13's file lacks its ID"
    ;;
  again)
    choose_workbook_until_the_prompt
    xdotool type --delay 20 "abc"
    xdotool key Return
    box=$(await_window '^Quenbrax$' "$main") || fail "the failure report did not appear"
    # The report's text stands right of its icon, from its top.
    report=$(copy_text "$box" 90 24) || fail "the failure report's text could not be copied"
    grep -qF "Napaka / Error 16" <<<"$report" || fail "the report lacks its number: [$report]"
    grep -qF 'The answer "abc" holds no row number.' <<<"$report" ||
      fail "the report lacks its description: [$report]"
    focus_window "$box" || fail "the failure report did not take the keyboard"
    xdotool key alt+p
    dialog=$(await_window '.' "$main" "$box" "$preview") || fail "Try again showed no file dialog"
    focus_window "$dialog" || fail "the file dialog did not take the keyboard"
    xdotool type --delay 20 "vzorci.xlsx"
    xdotool key Return
    prompt=$(await_window 'Input line number$' "$main" "$dialog") ||
      fail "the new run's row prompt did not appear"
    wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
      fail "the new row prompt did not get the keyboard"
    xdotool type --delay 20 "12"
    xdotool key Return
    await_closing -t "Vrstica 12 / Row 12" ID_V-7-row_12.phrq
    xdotool key Return
    expect_exit_status 0
    expect_row_12_output
    ;;
  path)
    focus_window "$main" || fail "the main window did not take the keyboard"
    xdotool key Return
    dialog=$(await_window '.' "$main") || fail "Return on the main window showed no file dialog"
    # The keys reach the dialog, which does not have the focus: Qt's own dialog then keeps every
    # folder along the typed path selected in its view. (The dialog takes the focus once shown;
    # that is awaited first, so that it cannot take it back.)
    focus_window "$dialog" || fail "the file dialog did not take the keyboard"
    xdotool mousemove --window "$dialog" 10 10
    root=$(($(xwininfo -root | awk '/Window id:/ { print $4 }')))
    focus_window "$root" || fail "the root window did not take the keyboard"
    # Qt lets a window lose the focus only a moment after the X server took it away (in case it
    # comes straight back), and nothing outside the program shows when it has: the keys wait.
    sleep 1
    xdotool type --delay 20 "$folder/vzorci.xlsx"
    xdotool key Return
    prompt=$(await_window 'Input line number$' "$main" "$dialog") ||
      fail "Return after the typed path did not accept it: the row prompt did not appear"
    wait_until bash -c '[[ "$(xdotool getwindowfocus)" == "$0" ]]' "$prompt" ||
      fail "the row prompt did not get the keyboard"
    xdotool type --delay 20 "12"
    xdotool key Return
    await_closing -t "Vrstica 12 / Row 12" ID_V-7-row_12.phrq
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
    await_closing -t "Vrstica 12 / Row 12" ID_V-7-row_12.phrq
    xdotool key Return
    expect_exit_status 0
    expect_row_12_output
    ;;
  phreeqc)
    choose_workbook_until_the_prompt
    xdotool type --delay 20 "12"
    xdotool key Return
    results=$(await_window '^ID_V-7-row_12\.phrq: PHREEQC$' "$main") ||
      fail "the results window was not shown"
    program_ended && fail "the program ended before the results window was closed"
    focus_window "$results" || fail "the results window did not take the keyboard"
    xdotool key Return
    # Then the closing message, which names the input, PHREEQC's output and the table.
    await_closing ID_V-7-row_12.phrq ID_V-7-row_12.out ID_V-7-row_12.si.tsv
    xdotool key Return
    expect_exit_status 0
    expect_files vzorci.xlsx ID_V-7-row_12.phrq ID_V-7-row_12.phrq.script ID_V-7-row_12.out \
      ID_V-7-row_12.si.tsv
    cmp "$folder/ID_V-7-row_12.out" "$QUENBRAX_PHREEQC_RUNS_DIR/single/ID_V-7-row_12.out" ||
      fail "the .out is not the stand-in's copy"
    [[ "$(sed -n 2p "$folder/ID_V-7-row_12.si.tsv" | cut -f 1,2)" == $'12\tV-7' ]] ||
      fail "the table's line for row 12 does not name V-7: $(sed -n 2p "$folder/ID_V-7-row_12.si.tsv")"
    ;;
  half | findings)
    choose_workbook_until_the_prompt
    xdotool type --delay 20 "2"
    if [[ "$case_name" == half ]]; then
      # From the row's line to the choice, two down from "keep" to "half the limit", and back.
      xdotool key --delay 50 Tab Down Down shift+Tab
    fi
    xdotool key Return
    output="$folder/ID_V--3-row_2.phrq"
    if [[ "$case_name" == half ]]; then
      await_closing ID_V--3-row_2.phrq
      xdotool key Return
      expect_exit_status 0
      expect_files vzorci.xlsx ID_V--3-row_2.phrq
      grep -qxF $'Mn 1.5 ug/l # <3\r' "$output" || fail "the output lacks the line [Mn 1.5 ug/l # <3]"
      grep -q '^Mn <' "$output" && fail "the output still holds the value below the limit"
      grep -qx 'belowLimit=half' "$XDG_CONFIG_HOME/Quenbrax/Quenbrax.conf" ||
        fail "the choice is not remembered: $(cat "$XDG_CONFIG_HOME/Quenbrax/Quenbrax.conf" 2>&1)"
    else
      await_closing -t 'BP2 "<3"' ID_V--3-row_2.phrq
      xdotool key Return
      expect_exit_status 0
      expect_files vzorci.xlsx ID_V--3-row_2.phrq
      grep -qxF $'Mn <3 ug/l\r' "$output" || fail "the output lacks the line [Mn <3 ug/l]"
    fi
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
