#!/bin/sh
# Runs a command with an unlocked Secret Service of its own:
#   dbus-run-session -- sh keyring-run.sh CMD...
# A throwaway HOME keeps the test away from any real keyring.
set -e
export HOME="$(mktemp -d)"
export XDG_RUNTIME_DIR="$HOME/run"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf '%s' test-keyring | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
status=0
"$@" || status=$?
rm -rf "$HOME"
exit $status
