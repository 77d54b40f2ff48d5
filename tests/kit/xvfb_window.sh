#!/bin/sh
# Runs inside xvfb-run: starts the probe, reads its window's place and size, saves a screenshot,
# clicks its button, and reports what the probe printed and how it ended.
probe=$1
shot=$2
out=$(mktemp)
"$probe" >"$out" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^kit window probe$' | head -n 1)
if [ -z "$wid" ]; then
  echo "no window"
  kill "$pid"
  cat "$out"
  exit 1
fi
xdotool getwindowgeometry "$wid"
sleep 1  # the first frame
import -window root "$shot"
xdotool mousemove 210 170 click 1  # the button: window at 50,50, button at 100,100, 120 x 40
wait "$pid"
echo "status $?"
cat "$out"
rm -f "$out"
