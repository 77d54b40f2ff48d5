#!/usr/bin/env bash
# The real window under Xvfb: mapped once, where it opens and how big it is, the back button
# switching pages, and closing the window ending the program at once with status 0 while a
# worker still sleeps. Screenshots go to $SHOTS; $XWATCH is the window watcher.
set -euo pipefail
app=${1:?usage: xvfb_window_test.sh APP}
here=$(cd "$(dirname "$0")" && pwd)
find_window=$here/../../scripts/site/find-window
xwatch=${XWATCH:?the window watcher}
shots=${SHOTS:-$PWD/screenshots}
mkdir -p "$shots"
fail() { echo "FAILED: $*" >&2; exit 1; }
# await SECONDS COMMAND...: until the command succeeds, at most that long.
await() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.05; done
}

if [[ -z ${INNER:-} ]]; then
  exec env INNER=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

events=$shots/xvfb_window_events.log
"$xwatch" >"$events" &
watcher=$!
trap 'kill "$watcher" 2>/dev/null || true' EXIT
await 10 grep -q '^ready' "$events" || fail "the window watcher didn't start"

"$app" >"$shots/xvfb_app.log" 2>&1 &
pid=$!
win=$("$find_window" --pid "$pid") || fail "no window"
hex=$(printf '0x%x' "$win")
await 10 grep -q "^damage $hex " "$events" || fail "nothing was drawn into the window"
geometry=$(xdotool getwindowgeometry "$win")
grep -q "Position: 50,50" <<<"$geometry" || fail "window not at 50,50: $geometry"
grep -q "Geometry: 1000x650" <<<"$geometry" || fail "window not 1000x650: $geometry"

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# shot_shows NAME X Y RGB / shot_lacks ...: a fresh screenshot has (hasn't) that colour there.
shot_shows() { import -window root "$shots/$1" && [[ $(pixel "$shots/$1" "$2" "$3") == "$4" ]]; }
shot_lacks() { import -window root "$shots/$1" && [[ $(pixel "$shots/$1" "$2" "$3") != "$4" ]]; }
await 10 shot_shows xvfb_skin_page.png 64 120 CD7032 || fail "the skin page's back button isn't shown"

# The back button at 26,70 in the window.
xdotool mousemove --window "$win" 26 70 click 1
await 10 shot_lacks xvfb_hero_page.png 64 120 CD7032 || fail "the back button didn't show the hero page"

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

# One window, mapped once: no window made again for another drawing path.
maps=$(awk -v p="$pid" '$1 == "map" && $3 == p' "$events" | wc -l)
((maps == 1)) || fail "the program's windows were mapped $maps times: $(grep -E '^(create|map|destroy)' "$events" | tr '\n' ';')"
echo "mapped once, closed in ${elapsed} ms with status 0; screenshots in $shots"
