#!/bin/sh
# Runs a test on a private X server with one 1600x900 screen and a window manager (openbox),
# on Qt's xcb platform, so that what the X server shows of a window, framed and placed as a
# desktop does, is compared with what Qt laid out. Without Xvfb (outside CI) the test runs on
# the offscreen platform it was given; without openbox (outside CI) on the bare X server.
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
display=":$(head -n 1 "$number")"
if command -v openbox >/dev/null 2>&1; then
  DISPLAY="$display" openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  trap 'kill "$manager" "$server" 2>/dev/null; rm -f "$number"' EXIT
  # Managed once it names itself on the root window.
  tries=0
  until DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || [ "$tries" -ge 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
elif [ -n "${CI:-}" ]; then
  echo "no openbox: install it with scripts/setup" >&2
  exit 1
fi
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
