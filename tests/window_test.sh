#!/bin/bash
# The desktop window as a pupil meets it. Under a virtual X display the real
# window is started, keys are typed into it with xdotool, and its picture is
# captured and compared pixel for pixel with the headless replay's picture
# at the same wait (`morvalix --replay KEYS --shots DIR` writes one picture
# per wait; after k keys the lesson stands at wait k + 1). Every check polls
# the window until it shows the expected picture; it fails when the picture
# stands still without being it.
#
#   window_test.sh MORVALIX
#
# Exits 77 (skipped) when xvfb-run or xdotool is missing. The full-screen
# check needs a window manager (jwm or openbox) and is left out without one.

set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 MORVALIX" >&2
  exit 2
fi

if [ "${2:-}" != "--inside" ]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
fi
bin=$(realpath "$1")
if [ "${2:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$bin" --inside
fi

for tool in xwd xwininfo convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is needed to capture and compare the window" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/window_test.XXXXXX")
pid=""
wm_pid=""
failed=0

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; fi
  if [ "$failed" = 0 ]; then rm -rf "$work"; else echo "pictures of the failure are in $work" >&2; fi
}
trap cleanup EXIT

# Under the sanitizers: what the system's X and D-Bus libraries keep to the
# end of the process is theirs, not a leak of the program.
printf 'leak:libdbus-1.so\nleak:libX11.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

fail() {
  failed=1
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "ok: $*"; }

# --- a window manager, if there is one: full screen needs it -----------------
for wm in jwm openbox; do
  if command -v "$wm" >/dev/null 2>&1; then
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    sleep 0.5
    break
  fi
done

# --- keys: xdotool's names, and the character each gives the lesson ---------
keychar() {
  case $1 in
    Return | KP_Enter) printf '\r' ;;
    BackSpace) printf '\b' ;;
    space) printf ' ' ;;
    minus | KP_Subtract) printf '%s' '-' ;;
    period | KP_Decimal) printf '.' ;;
    comma) printf ',' ;;
    KP_[0-9]) printf '%s' "${1#KP_}" ;;
    [0-9a-zA-Z]) printf '%s' "$1" ;;
    *) printf '\xee\x80\x80' ;;  # a key that yields no character
  esac
}

repeat() {  # repeat N WORD
  local i
  for ((i = 0; i < $1; i++)); do printf '%s ' "$2"; done
}

# The session is run twice: first to write down the lesson's keys for the
# replay ("plan"), then against the window ("play").
mode=plan
count=0

press() {  # press KEY... : keys for the lesson
  if [ $mode = plan ]; then
    local key
    for key in "$@"; do keychar "$key" >>"$work/keys"; done
  else
    xdotool key --delay 15 "$@"
  fi
  count=$((count + $#))
}

expected() { printf '%s/shots/%06d.png' "$work" $((count + 1)); }

capture() {  # capture FILE
  xwd -silent -id "$win" 2>/dev/null | convert xwd:- "png:$1" 2>/dev/null
}

same() {  # same A B
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

# Polls the window until its picture equals FILE. An animation may take
# its time: the check fails only when the picture has stood still for 20 s
# without being the expected one, or after 3 minutes in all.
await_picture() {  # await_picture FILE WHAT
  local still=$((SECONDS + 20)) limit=$((SECONDS + 180)) shot=$work/window.png last=$work/last.png
  rm -f "$last"
  while :; do
    if capture "$shot" && same "$shot" "$1"; then return 0; fi
    if [ ! -f "$last" ] || ! same "$shot" "$last"; then still=$((SECONDS + 20)); fi
    cp "$shot" "$last" 2>/dev/null
    if [ $SECONDS -ge $still ] || [ $SECONDS -ge $limit ]; then
      cp "$shot" "$work/failed-window.png" 2>/dev/null
      cp "$1" "$work/failed-expected.png"
      fail "$2: the window did not come to show $(basename "$1")"
    fi
    sleep 0.05
  done
}

window_size() { xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# The picture FILE as the window must show it at w x h: scaled by the
# largest whole factor that fits, centred, black around it.
boxed() {  # boxed FILE W H OUT
  local k=$(($2 / 640)) y=$(($3 / 400))
  [ $y -lt $k ] && k=$y
  convert -size "$2x$3" xc:black \( "$1" -sample "$((k * 100))%" \) \
    -geometry "+$((($2 - 640 * k) / 2))+$((($3 - 400 * k) / 2))" -composite "$4"
}

# Waits for the window to leave 640 x 400, then for the boxed picture.
await_boxed() {  # await_boxed FILE WHAT
  local deadline=$((SECONDS + 10)) size
  while size=$(window_size) && [ "$size" = 640x400 ]; do
    [ $SECONDS -lt $deadline ] || fail "$2: the window kept its size"
    sleep 0.05
  done
  sleep 0.2  # a window manager may settle the size in more than one step
  size=$(window_size)
  boxed "$1" "${size%x*}" "${size#*x}" "$work/boxed.png"
  await_picture "$work/boxed.png" "$2 ($size)"
}

expect() {  # expect WHAT : the window shows the replay's picture at this wait
  [ $mode = play ] || return 0
  await_picture "$(expected)" "$1"
  note "$1 (wait $((count + 1)))"
}

await_exit() {  # await_exit STATUS WHAT
  local deadline=$((SECONDS + 10)) status
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$2: the program is still running"
    sleep 0.05
  done
  wait "$pid"
  status=$?
  pid=""
  [ "$status" = "$1" ] || fail "$2: exit status $status, expected $1"
  note "$2 (exit status $status)"
}

# The question to leave is a window of its own with the window's title.
windows_named() { xwininfo -root -tree | grep -c 'MORVALIX'; }
question_window() { xwininfo -root -tree | grep 'MORVALIX' | grep -v '"morvalix"' | awk '{print $1}' | head -1; }

start_window() {  # start_window [SCALE]
  "$bin" --scale "${1:-1}" 2>"$work/stderr" &
  pid=$!
  local deadline=$((SECONDS + 10))
  win=""
  while [ -z "$win" ]; do
    [ $SECONDS -lt $deadline ] || fail "no window appeared"
    sleep 0.05
    win=$(xdotool search --classname '^morvalix$' 2>/dev/null | head -1)
  done
  focus_window
}

focus_window() {
  if [ -n "$wm_pid" ]; then
    xdotool windowactivate --sync "$win" >/dev/null 2>&1
  else
    xdotool windowfocus --sync "$win" >/dev/null 2>&1
  fi
  xdotool mousemove --window "$win" 20 20
}

# The window's own keys: no lesson key, the picture must not change.
window_keys_reach_nothing() {
  [ $mode = play ] || return 0
  local exp
  exp=$(expected)

  xdotool key ctrl+c
  await_picture "$exp" "Ctrl+C"
  if command -v xclip >/dev/null 2>&1; then
    # The text layer as UTF-8: frame 2's header and its right-answer line.
    local copied
    copied=$(timeout 10 xclip -selection clipboard -o 2>/dev/null)
    case "$copied" in
      *"フレーム  2"*"正解。"*) ;;
      *) fail "Ctrl+C did not copy the text layer (clipboard: ${copied:0:120})" ;;
    esac
    note "Ctrl+C copies the text layer and steps no wait"
  else
    note "Ctrl+C steps no wait (xclip is missing, the copied text is not read back)"
  fi

  xdotool key ctrl+q
  local deadline=$((SECONDS + 10))
  while [ "$(windows_named)" -lt 2 ]; do
    [ $SECONDS -lt $deadline ] || fail "Ctrl+Q asked nothing"
    sleep 0.05
  done
  local dialog
  dialog=$(question_window)
  if [ -n "$wm_pid" ]; then xdotool windowactivate --sync "$dialog" >/dev/null 2>&1; else xdotool windowfocus --sync "$dialog"; fi
  xdotool key Escape
  while [ "$(windows_named)" -gt 1 ]; do
    [ $SECONDS -lt $deadline ] || fail "the question to leave did not go away on Escape"
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null || fail "the lesson ended although the pupil chose to go on"
  focus_window
  await_picture "$exp" "Ctrl+Q, then 続ける"
  note "Ctrl+Q asks first; Escape goes on with the lesson"

  # Another shape: the picture stays at its whole factor, centred in black.
  # The window manager may trim the size asked for; the picture is expected
  # for the size the window got.
  local size
  for size in 800x700 700x1000 1000x900; do
    xdotool windowsize "$win" "${size%x*}" "${size#*x}"
    await_boxed "$exp" "window resized towards $size"
  done
  xdotool windowsize "$win" 640 400
  await_picture "$exp" "window back to 640 x 400"
  note "resizing letterboxes the picture at a whole factor"

  if [ -n "$wm_pid" ]; then
    xdotool key F11
    await_boxed "$exp" "F11"
    [ "$(window_size)" = "$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')" ] ||
      fail "F11 did not fill the screen"
    xdotool key alt+Return
    await_picture "$exp" "Alt+Enter"
    note "F11 and Alt+Enter toggle full screen and restore the window"
  else
    echo "note: no window manager, full screen not checked"
  fi
}

session() {
  count=0
  expect "the title screen"
  press Return
  expect "frame 2 asks for its answer"
  press 2 BackSpace 3
  expect "Backspace takes the 2 back, 3 stands"
  press Return
  expect "the right answer is booked"
  window_keys_reach_nothing
  press Return
  expect "frame 4 leads into the white blood cell chart"
  press KP_Enter
  expect "keypad Enter starts the chart"
  press space Right F5 Escape Tab
  expect "keys without a character step the chart"
  # More steps than the chart has: the wait for "y" throws the rest away.
  press $(repeat 80 space) y
  expect "the chart ends on y"
  press 1 Return Return 1 Return Return KP_1 Return Return 1 Return Return
  press 3 Return Return 1 Return Return 4 Return Return
  expect "frames 6 to 14 answered"
  # The immune response: 18 steps bring the signals, pressed ahead while
  # they flash.
  press Return $(repeat 25 space)
  expect "inside the immune response, keys pressed during the flashes kept"
  press $(repeat 50 space) Y
  expect "the immune response ends on Y"
  press 2 Return Return 2 Return Return 4 Return Return 3 Return Return
  press 4 Return Return 3 Return Return 2 Return Return
  press Return Return 3 Return Return 4 Return Return Return
  expect "frames 18 to 38"
  press Return $(repeat 30 space)
  expect "inside the HIV animation"
  press $(repeat 60 space) y $(repeat 40 space) y y
  expect "the HIV animation ends"
  press 3 Return Return 3 Return Return Return 4 Return Return Return
  press 1 Return Return 2 Return Return 3 Return Return
  press 5 0 Return Return
  expect "frame 55 takes 50 per cent"
  press 3 Return Return 3 Return Return 1 Return Return 1 Return Return
  press 4 Return Return 2 Return Return 1 Return Return 2 Return Return
  press KP_9 KP_0 Return Return
  expect "frame 68 takes 90 from the keypad"
  press 3 Return Return 1 Return Return 1 Return Return 4 Return Return
  press 4 Return Return 3 Return Return 2 Return Return Return
  press 3 Return Return 4 Return Return 3 Return Return
  press Return $(repeat 30 space) y
  expect "the progression chart ends"
  press 1 Return Return 1 Return Return
  expect "the closing page"
  press Return Return
  expect "the results"
  press Return
  expect "the celebration"
  press Return
  expect "the farewell"
}

# --- plan: the keys, and the replay's pictures at every wait ------------------
: >"$work/keys"
session
mkdir "$work/shots"
"$bin" --replay "$work/keys" --shots "$work/shots" >"$work/transcript" ||
  fail "the replay of the planned keys failed"
grep -q '"end": "out-of-keys"' "$work/transcript" || fail "the planned keys do not stop at the farewell"

# --- play: the same keys into the window --------------------------------------
mode=play
start_window
session
# On the farewell page nothing is lost: Ctrl+Q closes at once, unasked.
xdotool key ctrl+q
await_exit 0 "Ctrl+Q on the farewell page closes at once"

# --- signals end the program cleanly ------------------------------------------
# Without the window manager, whose frame would not fit a window of
# 1280 x 800 on this screen.
if [ -n "$wm_pid" ]; then
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null
  wm_pid=""
fi
count=0
start_window 2
convert "$(expected)" -sample 200% "$work/title2.png"
await_picture "$work/title2.png" "--scale 2"
note "--scale 2 shows every pixel as 2 x 2"
kill -TERM "$pid"
await_exit 143 "SIGTERM"
start_window
expect "the title screen again"
kill -INT "$pid"
await_exit 130 "SIGINT"

# --- no display: one line naming the way without a window ----------------------
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "without a display the exit status is $status, expected 2"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q -- '--replay' "$work/err" ||
  fail "without a display standard error should be one line naming --replay: $(cat "$work/err")"
note "without a display: $(cat "$work/err")"

"$bin" --help | grep -q 'Alt+Enter' || fail "--help does not list the window's keys"
echo "PASS"
