#!/usr/bin/env bash
# The stand-in site's harness: inside with-site every kind of URL the program fetches is
# served over the right scheme with full certificate verification, a host the throwaway CA
# didn't certify fails verification, and outside nothing has changed; two runs at once work,
# and a run that fails or is killed leaves no server and no temporary folder behind.
# Exits 77 (skipped) where no private namespace can be made.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
with_site=$root/scripts/site/with-site

userns=()
((EUID == 0)) || userns=(--map-root-user)
if ! unshare --mount --net --pid --fork "${userns[@]}" true 2>/dev/null; then
  echo "SKIPPED: this machine can't make a private mount + network namespace"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

fingerprint() {
  sha256sum /etc/hosts /etc/ssl/certs/ca-certificates.crt
  stat -c '%n %i %s %Y' /etc/hosts /etc/ssl/certs/ca-certificates.crt
  grep -c . /proc/self/mountinfo
}
fingerprint > "$work/before"

# --- inside: the four URL kinds, the stray host, the namespace's own files ---
cat > "$work/inside.sh" <<'EOF'
set -uo pipefail
bad=0
no() { echo "FAIL (inside): $*" >&2; bad=1; }
echo "$SITE_TMP" > "$1/tmp-path"
field() { awk -F'\t' -v r="$1" -v c="$2" 'NR == r + 2 { print $c }' "$3"; }

# url, expected content type, the file it must equal
check() {
  local url=$1 type=$2 file=$3 got
  got=$(curl -sS --fail --proto =http,https -H 'Accept-Encoding: gzip' -D "$SITE_TMP/headers" \
    -o "$SITE_TMP/body" -w '%{content_type}' "$url") || { no "curl $url"; return; }
  [[ $got == "$type" ]] || no "$url: Content-Type '$got', wanted '$type'"
  grep -qi '^content-encoding' "$SITE_TMP/headers" && no "$url: sent compressed"
  cmp -s "$SITE_TMP/body" "$SITE_DATA/$file" || no "$url: body differs from $file"
}
hero=4   # a hero with fifteen skins: the two-digit picture numbers too
check "https://$SITE_OFFICIAL_HOST/web201605/js/herolist.json" application/json \
  www/web201605/js/herolist.json
check "$(field $hero 9 "$SITE_HEROES_TSV")" "text/html; charset=gbk" "$(field $hero 10 "$SITE_HEROES_TSV")"
check "$(field $hero 11 "$SITE_HEROES_TSV")" image/jpeg "$(field $hero 12 "$SITE_HEROES_TSV")"
last=$(awk -F'\t' -v h=$hero '$1 == h { r = NR - 2 } END { print r }' "$SITE_SKINS_TSV")
check "$(field "$last" 8 "$SITE_SKINS_TSV")" image/jpeg "$(field "$last" 9 "$SITE_SKINS_TSV")"
[[ $(field "$last" 3 "$SITE_SKINS_TSV") == 15 ]] || no "hero $hero has no fifteenth skin"

# Icons over plain HTTP, pictures over HTTPS only; nothing but our certificate passes.
[[ $(field $hero 11 "$SITE_HEROES_TSV") == http://* ]] || no "icon URL is not plain HTTP"
code=$(curl -s -o /dev/null -w '%{http_code}' "http://$SITE_OFFICIAL_HOST/web201605/js/herolist.json")
[[ $code == 404 ]] || no "official site over HTTP answered $code"
curl -sS -o /dev/null "https://$SITE_STRAY_HOST/" 2>/dev/null
rc=$?
[[ $rc == 60 ]] || no "stray host: curl exit $rc, wanted 60 (certificate mismatch)"
curl -sS -o /dev/null --cacert /dev/null "https://$SITE_OFFICIAL_HOST/" 2>/dev/null
rc=$?
[[ $rc == 60 || $rc == 77 ]] || no "without the CA: curl exit $rc, wanted a verification failure"

# The requests were logged, each with its scheme.
log=$(awk -F'\t' '{ print $2 " " $3 " " $5 " " $6 }' "$SITE_ACCESS_LOG")
grep -q '^https www.qywy.example /web201605/js/herolist.json 200$' <<<"$log" || no "hero list not logged"
grep -q '^http img.qywy.example /images/qywy/img201606/heroimg/.* 200$' <<<"$log" || no "icon not logged"
"$SITE_TOOLS/wait-request" --timeout 5 /web201605/js/herolist.json || no "wait-request missed a request"
why=$("$SITE_TOOLS/wait-request" --timeout 0.1 /never 2>&1) && no "wait-request found what never came"
[[ $why == *"still no request for: /never"* ]] || no "wait-request ended otherwise than by time-out: $why"
why=$(SITE_ACCESS_LOG=/dev/null "$SITE_TOOLS/wait-request" --timeout 0.1 /x 2>&1) &&
  no "wait-request found a request in an empty log"
[[ $why == *"still no request for: /x"* ]] || no "wait-request ended otherwise than by time-out: $why"
true &
gone=$!
wait $gone
SITE_ACCESS_LOG=/dev/null timeout 5 "$SITE_TOOLS/wait-request" --timeout 30 --while $gone /x 2>/dev/null
[[ $? == 1 ]] || no "wait-request --while kept waiting for an ended process"

grep -q "$SITE_OFFICIAL_HOST" /etc/hosts || no "/etc/hosts inside lacks the site"
cmp -s /etc/ssl/certs/ca-certificates.crt "$SITE_CA_BUNDLE" || no "CA bundle inside is not the run's"
exit $bad
EOF

if ! "$with_site" -- bash "$work/inside.sh" "$work"; then
  fail "checks inside the namespace"
fi
fingerprint > "$work/after"
cmp -s "$work/before" "$work/after" || fail "/etc/hosts, the CA bundle or the mounts changed outside"
grep -q "stray.qywy.example" /etc/hosts && fail "/etc/hosts outside names the site"
tmp=$(cat "$work/tmp-path" 2>/dev/null || echo /nonexistent)
[[ -e $tmp ]] && fail "temporary folder $tmp left behind"

# --- a failing command: its status comes back, and everything is cleaned up ---
status=0
"$with_site" -- bash -c 'echo "$SITE_TMP" > "$0/tmp-path"; exit 3' "$work" || status=$?
[[ $status == 3 ]] || fail "failing command: with-site gave $status, wanted 3"
tmp=$(cat "$work/tmp-path")
[[ -e $tmp ]] && fail "after a failing command, $tmp left behind"
pgrep -f "$tmp/nginx.conf" >/dev/null && fail "after a failing command, nginx still runs"

# --- two runs at once, then one killed while its command runs ---
"$with_site" -- curl -sS --fail -o /dev/null "https://www.qywy.example/web201605/js/herolist.json" &
a=$!
"$with_site" -- curl -sS --fail -o /dev/null "https://img.qywy.example/images/qywy/img201606/heroimg/101/101.jpg" &
b=$!
wait $a || fail "first of two parallel runs"
wait $b || fail "second of two parallel runs"

rm -f "$work/tmp-path"
nap="60.$$"   # a sleep that only this test starts
"$with_site" -- bash -c 'echo "$SITE_TMP" > "$0/tmp-path"; sleep "$1"' "$work" "$nap" &
victim=$!
deadline=$((SECONDS + 60))
until [[ -s $work/tmp-path ]] || ((SECONDS >= deadline)); do sleep 0.05; done
tmp=$(cat "$work/tmp-path")
kill -TERM $victim
wait $victim 2>/dev/null || true
# with-site has cleaned up when it ends; what the kernel ends with the namespace may take a
# moment longer on a loaded machine, so that is awaited (within a bound) before the checks.
leftover() {
  [[ -e $tmp ]] || pgrep -f "$tmp/nginx.conf" >/dev/null || pgrep -fx "sleep $nap" >/dev/null
}
deadline=$((SECONDS + 10))
while leftover && ((SECONDS < deadline)); do sleep 0.05; done
[[ -e $tmp ]] && fail "after SIGTERM, $tmp left behind"
pgrep -f "$tmp/nginx.conf" >/dev/null && fail "after SIGTERM, nginx still runs"
pgrep -fx "sleep $nap" >/dev/null && fail "after SIGTERM, the command still runs"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "harness: all checks passed"
