#!/usr/bin/env bash
# The real window under Xvfb: where it opens and how big it is, the back button switching
# pages, and closing the window ending the program at once with status 0 while a worker
# still sleeps. A screenshot goes to $SHOTS.
set -euo pipefail
app=${1:?usage: xvfb_window_test.sh APP}
shots=${SHOTS:-$PWD/screenshots}
mkdir -p "$shots"
fail() { echo "FAILED: $*" >&2; exit 1; }

if [[ -z ${INNER:-} ]]; then
  exec env INNER=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

"$app" >"$shots/xvfb_app.log" 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "no window"
sleep 0.5
geometry=$(xdotool getwindowgeometry "$win")
grep -q "Position: 50,50" <<<"$geometry" || fail "window not at 50,50: $geometry"
grep -q "Geometry: 1000x650" <<<"$geometry" || fail "window not 1000x650: $geometry"

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
import -window root "$shots/xvfb_skin_page.png"
[[ $(pixel "$shots/xvfb_skin_page.png" 64 120) == CD7032 ]] || fail "the skin page's back button isn't shown"

# The back button at 26,70 in the window.
xdotool mousemove --window "$win" 26 70 click 1
sleep 0.5
import -window root "$shots/xvfb_hero_page.png"
[[ $(pixel "$shots/xvfb_hero_page.png" 64 120) != CD7032 ]] || fail "the back button didn't show the hero page"

# The close control at the title strip's right end.
start=$(date +%s%N)
xdotool mousemove --window "$win" 977 23 click 1
status=0
for ((i = 0; i < 40; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the program didn't end when its window was closed"; }
wait "$pid" || status=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
((status == 0)) || fail "the program ended with status $status"
echo "closed in ${elapsed} ms with status 0; screenshots in $shots"
