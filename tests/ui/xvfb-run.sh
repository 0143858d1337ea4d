#!/bin/sh
# Runs a test on a private X server with one 1600x900 screen, on Qt's xcb platform, so that
# what the X server shows of a window is compared with what Qt laid out. Without Xvfb (outside
# CI) the test runs on the offscreen platform it was given.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "no Xvfb: install it with scripts/setup" >&2
    exit 1
  fi
  exec "$@"
fi
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$number"' EXIT
tries=0
while [ ! -s "$number" ] && [ "$tries" -lt 300 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
if [ ! -s "$number" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$number")" QT_QPA_PLATFORM=xcb "$@"
