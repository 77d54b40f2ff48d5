#!/usr/bin/env bash
# End-to-end: the program, unchanged, against the stand-in site in its private namespace,
# in a virtual X screen, clicked through by scripts/site/drive; every skin file of the hero
# it opens must equal the site's picture byte for byte. Screenshots go to $E2E_SHOTS.
# Exits 77 (skipped, with the reason) where no private namespace can be made.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [[ -z ${E2E_APP:-} || ! -x $E2E_APP ]]; then
  echo "FAILED: no program at '${E2E_APP:-}'" >&2
  exit 1
fi
userns=()
((EUID == 0)) || userns=(--map-root-user)
if ! unshare --mount --net --pid --fork "${userns[@]}" true 2>/dev/null; then
  echo "SKIPPED: this machine can't make a private mount + network namespace"
  exit 77
fi
exec "$root/scripts/site/with-site" -- "$root/scripts/site/drive" \
  --app "$E2E_APP" --shots "${E2E_SHOTS:-$PWD/e2e}" --copy
