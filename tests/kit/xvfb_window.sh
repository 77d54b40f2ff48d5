#!/bin/sh
# Runs inside xvfb-run: starts the probe, reads its window's place and size, saves a screenshot,
# clicks its button, and reports what the probe printed and how it ended. With "drag" a window
# manager runs too, and the window is first dragged by its caption strip by (+100, +60). With
# "error" the probe raises the run-time error: its message box is looked for, shot and closed.
probe=$1
shot=$2
mode=${3:-}
find_window=$(dirname "$0")/../../scripts/site/find-window
# until CMD... succeeds, at most 10 s
await() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
if [ "$mode" = drag ]; then
  # The window must not be mapped while the window manager is still starting: such a map
  # request can stay unanswered. openbox runs its startup command once it is ready.
  ready=$(mktemp -u)
  openbox --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.05; done
  rm -f "$ready"
fi
out=$(mktemp)
if [ "$mode" = error ]; then
  "$probe" error >"$out" 2>&1 &
  pid=$!
  # xdotool can't match the box's UTF-8 title; xwininfo lists it.
  box=
  for _ in $(seq 40); do
    box=$(xwininfo -root -tree | grep '"运行时错误"' | awk '{print $1}')
    [ -n "$box" ] && break
    sleep 0.5
  done
  if [ -n "$box" ]; then
    echo "message box"
    sleep 1
    import -window root "$shot"
    xdotool windowfocus --sync "$box" key Return
  else
    kill "$pid"
  fi
  wait "$pid"
  echo "status $?"
  cat "$out"
  rm -f "$out"
  exit 0
fi
"$probe" >"$out" 2>&1 &
pid=$!
wid=$("$find_window" --name '^kit window probe$')
if [ -z "$wid" ]; then
  echo "no window"
  kill "$pid"
  cat "$out"
  exit 1
fi
xdotool getwindowgeometry "$wid"
# The first frame: the button shows in its colour.
shows_frame() { import -window root "$shot" && [ "$(pixel "$shot" 200 170)" = CD2020 ]; }
await shows_frame || echo "the first frame did not show"
bx=210 by=170  # the button: window at 50,50, button at 100,100, 120 x 40
if [ "$mode" = drag ]; then
  xdotool mousemove 400 70 mousedown 1
  sleep 0.3
  xdotool mousemove 450 100
  sleep 0.3
  xdotool mousemove 500 130
  sleep 0.3
  xdotool mouseup 1
  moved() { xdotool getwindowgeometry "$wid" | grep -q "Position: 150,110"; }
  await moved
  echo "after the drag:"
  xdotool getwindowgeometry "$wid"
  bx=310 by=230
fi
xdotool mousemove "$bx" "$by" click 1
wait "$pid"
echo "status $?"
cat "$out"
rm -f "$out"
[ -n "${wm:-}" ] && kill "$wm"
exit 0
