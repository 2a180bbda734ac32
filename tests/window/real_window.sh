#!/usr/bin/env bash
# The real program on a real X server, without a window manager and under openbox: each window
# is its client area (the manager adds its frame), the warning of a start-up read stands in
# front of the main window and belongs to it, a wheel turn over a combo box without the focus
# changes nothing, the file keys act as their buttons, a folder or a file named on the command
# line is where the program starts, and Exit asks before leaving with unsaved changes. A folder
# without input.dat shows the error box before the window. Screenshots go to the folder given
# as the second argument.
# Usage: real_window.sh PAKMOR SCREENSHOT_DIR
set -euo pipefail
pakmor=$(realpath "$1")
shots=$2
mkdir -p "$shots"
for tool in Xvfb xdotool import convert xwininfo xprop openbox; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid='' wm_pid='' app_pid='' desktop=''
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL (${desktop:-no window manager}): $*" >&2
  import -window root "$shots/real-window-failure.png" 2>/dev/null || true
  [ -f "$work/stderr" ] && sed 's/^/pakmor: /' "$work/stderr" >&2
  [ -s "$work/xvfb.log" ] && sed 's/^/Xvfb: /' "$work/xvfb.log" >&2
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1
  shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Each part gets a server of its own on a free display; Xvfb writes the number once it is ready.
# -noreset: the server otherwise regenerates when its last client leaves, and a program
# started in that moment cannot connect. With a desktop named, its window manager runs too.
start_x() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  wait_for 50 xdotool getdisplaygeometry || fail "the X server takes no connections"
  if [ "$desktop" = openbox ]; then
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    wait_for 100 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"
  fi
}
stop_x() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid='' wm_pid=''
}

window() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
visible() { [ -n "$(window "$1")" ]; }
focus() {
  if [ -n "$desktop" ]; then xdotool windowactivate --sync "$1"; else xdotool windowfocus --sync "$1"; fi
}

start() {  # start FOLDER [ARGUMENT]: runs pakmor in FOLDER
  local folder=$1
  shift
  (cd "$folder" && exec env QT_QPA_PLATFORM=xcb "$pakmor" "$@" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
}

# Ends with status 0 within five seconds, or fails.
expect_clean_exit() {
  wait_for 50 bash -c "! kill -0 $app_pid" || fail "pakmor did not end"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=''
  [ "$status" -eq 0 ] || fail "pakmor ended with status $status"
  if grep -q "exception" "$work/stderr"; then fail "an exception reached Qt"; fi
}

click() {  # click WINDOW X Y (inside the window's client area, model pixels at 96 dpi)
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

client_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
client_place() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x "," y}'; }
# left,top of the frame the window manager put around the window ("0,0" without one)
frame_offset() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p')
  if [ -z "$extents" ]; then echo "0,0"; else echo "$extents" | awk -F', *' '{print $1 "," $3}'; fi
}

# The window's inside is its design's client area; a window manager puts its frame around it,
# and the window asks never to be smaller.
expect_client() {  # expect_client WINDOW NAME WIDTHxHEIGHT
  local size
  wait_for 50 bash -c "[ \"\$(xwininfo -id $1 | awk '/Width:/ {w=\$2} /Height:/ {h=\$2} END {print w \"x\" h}')\" = $3 ]" ||
    fail "$2: client area $(client_size "$1"), not $3"
  size=${3/x/ by }
  xprop -id "$1" WM_NORMAL_HINTS | grep -q "minimum size: $size" || fail "$2: no minimum size of $3"
  if [ -n "$desktop" ]; then
    [ "$(frame_offset "$1")" != "0,0" ] || fail "$2: no frame from the window manager"
  fi
}

# A window with a screen place has its frame's top-left corner there (the window itself without
# a window manager).
expect_place() {  # expect_place WINDOW NAME X,Y
  local offset place
  offset=$(frame_offset "$1")
  place=$(client_place "$1")
  [ "$((${place%,*} - ${offset%,*})),$((${place#*,} - ${offset#*,}))" = "$3" ] ||
    fail "$2: frame at $place less $offset, not $3"
}

# Window ids from the top of the stack down.
stacking_top_down() {
  if [ -n "$desktop" ]; then
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | tac
  else
    xwininfo -root -children | awk '/^ +0x/ {print $1}'
  fi
}
above() {  # above UPPER LOWER: window UPPER stands above window LOWER
  local order
  order=$(stacking_top_down | while read -r id; do printf '%d\n' "$id"; done)
  local up low
  up=$(echo "$order" | grep -nx "$1" | cut -d: -f1)
  low=$(echo "$order" | grep -nx "$2" | cut -d: -f1)
  [ -n "$up" ] && [ -n "$low" ] && [ "$up" -lt "$low" ]
}

main_caption="Input File Editor for Tarsel"
lines=("Input file for Annealing program." "" "This file generated by Pakmor.exe." "written for the window test"
  "contact: nobody" "contact: nobody else" "" "General Parameters" "VERSION 0.1" "BLM  1.00000000000000E+0000"
  "PROP  5.00000000000000E-0001" "RANDSEED -1" "BESTSCORE -1.00000000000000E+0000" "NUMREPS 10" ""
  "Annealing Parameters" "NUMITNS 1000000" "STARTTEMP  1.00000000000000E+0003" "COOLFAC  9.90000000000000E-0001"
  "NUMTEMP 10000" "" "Cost Threshold" "COSTTHRESH  0.00000000000000E+0000" "THRESHPEN1  1.40000000000000E+0001"
  "THRESHPEN2  1.00000000000000E+0000" "" "Input Files" "INPUTDIR input" "SPECNAME spec.dat" "PUNAME pu.dat"
  "PUVSPRNAME puvspr2.dat" "BOUNDNAME bound.dat" "" "Save Files" "SCENNAME output" "SAVERUN 0" "SAVEBEST 1"
  "SAVESUMMARY 1" "SAVESCEN 1" "SAVETARGMET 1" "SAVESUMSOLN 1" "SAVELOG 0" "SAVESNAPSTEPS 0" "SAVESNAPCHANGES 0"
  "SAVESNAPFREQUENCY 0" "OUTPUTDIR output" "" "Program control." "RUNMODE 1" "MISSLEVEL  1.00000000000000E+0000"
  "ITIMPTYPE 0" "HEURTYPE 1" "CLUMPTYPE 0" "VERBOSITY 1" "")
printf '%s\r\n' "${lines[@]}" >"$work/input.dat.orig"

# Places in the main window's client area (model pixels at 96 dpi).
repeat_runs="230 76"    # the box "Repeat Runs" on the first page
output_tab="237 11"     # the tab of the page "Output"
problem_tab="24 11"     # the tab of the page "Problem"
misslevel="290 239"     # the box "Species missing if ..." on the page "Output"
verbosity="140 47"      # the combo box "Screen Output" on that page
input_tab="198 11"      # the tab of the page "Input"
input_browse="310 289"  # its Browse button of the input directory
exit_button="357 380"

fresh_folder() {  # fresh_folder NAME: a folder holding the complete input.dat
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"
  cp "$work/input.dat.orig" "$work/$1/input.dat"
  echo "$work/$1"
}

suffix() { [ -n "$desktop" ] && echo "-$desktop" || true; }

run_parts() {
  local folder main
  # ---- 1. A folder named on the command line: sizes, frame, and the wheel ----
  folder=$(fresh_folder scenario)
  start_x
  start "$work" "$folder"
  wait_for 100 visible "$main_caption" || fail "no window '$main_caption'"
  main=$(window "$main_caption")
  if visible "Pakmor"; then fail "an error box came up although the folder's input.dat is complete"; fi
  expect_client "$main" "main window" 409x422
  # The status bar fills the bottom 19 rows of the inside: its text (the file's path) is there.
  local darkest
  darkest=$(import -window "$main" -crop 200x19+0+403 +repage png:- | convert - -colorspace gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN {exit !(d < 0.4)}' || fail "no status bar text in the bottom 19 rows"
  focus "$main"
  import -window root "$shots/real-window$(suffix).png"
  # A wheel turn over the combo box while the page's tab has the focus changes nothing, so
  # Ctrl+Q leaves without a question.
  click "$main" $output_tab
  xdotool mousemove --window "$main" $verbosity click 5 click 5
  sleep 0.3
  xdotool key ctrl+q
  expect_clean_exit
  cmp -s "$folder/input.dat" "$work/input.dat.orig" || fail "input.dat changed although nothing was saved"

  # ---- 2. Typing, Exit's question, and the file keys ----
  folder=$(fresh_folder typed)
  start "$folder"
  wait_for 100 visible "$main_caption" || fail "no window '$main_caption'"
  main=$(window "$main_caption")
  focus "$main"
  click "$main" $repeat_runs
  xdotool key End 5
  click "$main" $exit_button
  wait_for 50 visible "Confirm" || fail "Exit with unsaved changes asked nothing"
  import -window root "$shots/real-window-confirm$(suffix).png"
  focus "$(window Confirm)"
  xdotool key Escape  # No: the program stays
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Confirm\$'" || fail "the question stayed open"
  kill -0 "$app_pid" 2>/dev/null || fail "No ended the program"
  focus "$main"
  # The wheel over the combo box that has the focus does change it: Ctrl+Q asks as Exit does.
  click "$main" $output_tab
  click "$main" $verbosity
  xdotool click 5
  xdotool key ctrl+q
  wait_for 50 visible "Confirm" || fail "Ctrl+Q with unsaved changes asked nothing"
  focus "$(window Confirm)"
  xdotool key Return  # the question starts on No
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Confirm\$'" || fail "the question stayed open"
  kill -0 "$app_pid" 2>/dev/null || fail "Enter ended the program: the question does not start on No"
  # A wrong value saved from another page: after the error box the window shows the box's page
  # with the focus in it and its text selected, so what is typed next replaces it.
  focus "$main"
  click "$main" $misslevel
  xdotool key End x
  click "$main" $problem_tab
  xdotool key ctrl+s
  wait_for 50 visible "Pakmor" || fail "saving a wrong value showed no error box"
  import -window root "$shots/real-window-wrong-value$(suffix).png"
  focus "$(window Pakmor)"
  xdotool key Return
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Pakmor\$'" || fail "the error box stayed open"
  focus "$main"
  sleep 0.2
  import -window root "$shots/real-window-wrong-value-focus$(suffix).png"
  xdotool key 0 period 5
  xdotool key ctrl+s
  wait_for 50 grep -q "NUMREPS 105" "$folder/input.dat" || fail "Ctrl+S did not save the typed value"
  grep -q "MISSLEVEL  5.00000000000000E-0001" "$folder/input.dat" ||
    fail "after the error box the typing went elsewhere: $(grep MISSLEVEL "$folder/input.dat")"
  grep -q "VERBOSITY 1" "$folder/input.dat" && fail "the wheel over the focused combo box changed nothing"
  xdotool key ctrl+q  # saved: no question
  expect_clean_exit

  # ---- 3. The warning of a start-up read in front; the Choose Directory window ----
  folder="$work/incomplete"
  mkdir -p "$folder"
  printf 'VERSION 0.1\r\nNUMREPS 10\r\n' >"$folder/input.dat"
  start "$folder"
  wait_for 100 visible "$main_caption" || fail "no window '$main_caption'"
  wait_for 50 visible "Warning" || fail "no warning window for the missing keywords"
  main=$(window "$main_caption")
  local warning
  warning=$(window Warning)
  expect_client "$warning" "warning window" 272x355
  expect_place "$warning" "warning window" 192,107
  [ "$(xprop -id "$warning" WM_TRANSIENT_FOR | sed -n 's/.*# //p')" = "$(printf '0x%x' "$main")" ] ||
    fail "the warning window does not belong to the main window"
  wait_for 100 above "$warning" "$main" || fail "the warning window is behind the main window"
  import -window root "$shots/real-window-warning$(suffix).png"
  focus "$warning"
  click "$warning" 133 332  # Close
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Warning\$'" || fail "Close left the warning open"
  focus "$main"
  click "$main" $input_tab
  click "$main" $input_browse
  wait_for 50 visible "Choose Directory" || fail "Browse opened no Choose Directory window"
  local chooser
  chooser=$(window "Choose Directory")
  expect_client "$chooser" "Choose Directory window" 298x230
  expect_place "$chooser" "Choose Directory window" 233,146
  import -window root "$shots/real-window-chooser$(suffix).png"
  focus "$chooser"
  click "$chooser" 229 196  # Cancel
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Choose Directory\$'" || fail "Cancel left the chooser open"
  focus "$main"
  xdotool key ctrl+q
  expect_clean_exit

  # ---- 4. A file named on the command line is the one read and saved ----
  folder=$(fresh_folder named)
  cp "$work/input.dat.orig" "$folder/run2.dat"
  start "$work" "$folder/run2.dat"
  wait_for 100 visible "$main_caption" || fail "no window for a file named on the command line"
  main=$(window "$main_caption")
  focus "$main"
  click "$main" $repeat_runs
  xdotool key End 7 ctrl+s
  wait_for 50 grep -q "NUMREPS 107" "$folder/run2.dat" || fail "Ctrl+S did not save into the file named"
  cmp -s "$folder/input.dat" "$work/input.dat.orig" || fail "the folder's input.dat was written instead"
  xdotool key ctrl+q
  expect_clean_exit

  # ---- 5. A folder without input.dat: the error box first, then the window ----
  folder="$work/empty"
  mkdir -p "$folder"
  start "$folder"
  wait_for 100 visible "Pakmor" || fail "no error box for the missing input.dat"
  if visible "$main_caption"; then fail "the main window came up before the error box"; fi
  import -window root "$shots/real-window-file-not-found$(suffix).png"
  focus "$(window Pakmor)"
  xdotool key Return
  wait_for 100 visible "$main_caption" || fail "no main window after the error box"
  main=$(window "$main_caption")
  focus "$main"
  click "$main" $exit_button  # Exit, nothing changed: no question
  expect_clean_exit
  stop_x
}

# ---- The command line: a path that does not exist, or two arguments, open no window ----
for arguments in "$work/missing" "$work $work"; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY "$pakmor" $arguments >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" -eq 2 ] || fail "pakmor $arguments ended with status $status, not 2"
  case $arguments in
    *' '*) why="pakmor: one FOLDER or FILE at most" ;;
    *) why="pakmor: $arguments: no such file or folder" ;;
  esac
  [ "$(cat "$work/stderr")" = "$why
usage: pakmor [FOLDER | FILE]" ] || fail "pakmor $arguments wrote: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "pakmor $arguments wrote to standard output"
done
# --help and --version answer on standard output, with status 0, and open no window.
for argument in --help --version; do
  status=0
  env -u DISPLAY "$pakmor" $argument >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "pakmor $argument ended with status $status, not 0"
  [ ! -s "$work/stderr" ] || fail "pakmor $argument wrote to standard error: $(cat "$work/stderr")"
  [ "$argument" != --help ] || [ "$(cat "$work/stdout")" = "usage: pakmor [FOLDER | FILE]" ] ||
    fail "pakmor --help wrote: $(cat "$work/stdout")"
done
[ "$(cat "$work/stdout")" = "pakmor $(sed -n 's/^project(tarsel_tools VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
  fail "pakmor --version wrote: $(cat "$work/stdout")"

desktop=''
run_parts
desktop=openbox
run_parts
echo "real window: 2 desktops x 5 parts and the command line passed"
