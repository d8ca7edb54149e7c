#!/usr/bin/env bash
# ./run web: builds the web page and serves it on 127.0.0.1, printing its address, until Ctrl-C.
# On a machine with no display it says so, and saves a screenshot of the page taken in headless
# Chromium, once the page is ready, instead (build-web/quillmark-web.png; puppeteer-core from
# npm drives it, as in the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/no-display.sh
ensure_packages "${QUILLMARK_WEB_PACKAGES[@]}"
build_preset web >/dev/null

if has_display; then
    echo "Serving the page; open the address below in a browser. Ctrl-C stops it."
    exec node scripts/serve-site.mjs build-web/site "${QUILLMARK_WEB_PORT:-0}"
fi

screenshot_instead "no browser can show the page" \
    "run ./run web from a desktop session, or serve build-web/site/ from any web server" \
    "serving it for headless Chromium, for a screenshot"
node scripts/serve-site.mjs build-web/site >"$work/address" &
server=$!
pids+=("$server")
for _ in $(seq 100); do
    [ -s "$work/address" ] && break
    kill -0 "$server" 2>/dev/null || { echo "The server did not start." >&2; exit 1; }
    sleep 0.1
done
address=$(head -n1 "$work/address")
echo "Served at $address"
ensure_web_test_packages
node tests/web/screenshot.mjs "$address" "$PWD/build-web/quillmark-web.png"
echo "The page as it appears: $PWD/build-web/quillmark-web.png"
