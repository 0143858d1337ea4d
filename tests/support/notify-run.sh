#!/bin/sh
# Runs a command on a session bus of its own (private-bus.conf beside this script):
#   sh notify-run.sh [--dunst] CMD...
# With --dunst, also a virtual X display with the dunst notification daemon on that bus;
# VELMORA_TEST_DUNST_DISPLAY then names the display. When dbus-run-session, Xvfb or dunst
# is missing the command runs without them, and its checks decide (a skip outside CI).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
dunst=0
if [ "${1:-}" = "--dunst" ]; then
  dunst=1
  shift
fi

if [ -z "${VELMORA_PRIVATE_BUS:-}" ]; then
  if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "notify-run: dbus-run-session missing; running without a private bus" >&2
    exec "$@"
  fi
  export VELMORA_PRIVATE_BUS=1
  if [ "$dunst" = 1 ]; then
    exec dbus-run-session --config-file="$here/private-bus.conf" -- sh "$0" --dunst "$@"
  fi
  exec dbus-run-session --config-file="$here/private-bus.conf" -- sh "$0" "$@"
fi

if [ "$dunst" = 0 ]; then
  exec "$@"
fi

for tool in Xvfb dunst dunstctl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "notify-run: $tool missing; running without a notification daemon" >&2
    exec "$@"
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
dunst_pid=""
cleanup() {
  [ -n "$dunst_pid" ] && kill "$dunst_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
display=":$(cat "$work/display")"

# The bundled font, so that dunst draws the Persian texts joined and right to left.
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$here/../../assets/fonts/vazirmatn</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
CONF
DISPLAY="$display" FONTCONFIG_FILE="$work/fonts.conf" dunst -config "$here/dunstrc" >"$work/dunst.log" 2>&1 &
dunst_pid=$!
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q "boolean true" && break
  sleep 0.05
done

export VELMORA_TEST_DUNST_DISPLAY="$display"
"$@"
status=$?
exit $status
