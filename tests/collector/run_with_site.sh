#!/usr/bin/env bash
# Runs a test program against the stand-in site, serving a fresh document root that the
# program fills with its own fixtures (SITE_DATA inside).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
docroot=$(mktemp -d "${TMPDIR:-/tmp}/fixture-site.XXXXXX")
trap 'rm -rf "$docroot"' EXIT
chmod 755 "$docroot"
"$here/../../scripts/site/with-site" --build "${BUILD_DIR:?}" --docroot "$docroot" -- "$@"
