#!/bin/sh
# Runs a command with a PulseAudio server of its own, whose default sink is a null sink:
#   sh pulse-run.sh CMD...
# Its monitor source ("velmora_test.monitor") records what was played. Exports
# VELMORA_TEST_PULSE_SINK when the server runs; without pulseaudio the command runs alone
# and its checks decide (a skip outside CI).
set -u
if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
  echo "pulse-run: pulseaudio missing; running without a sound server" >&2
  exec "$@"
fi
run="$(mktemp -d)"
chmod 700 "$run"
export XDG_RUNTIME_DIR="$run"
export PULSE_RUNTIME_PATH="$run/pulse"
export PULSE_STATE_PATH="$run/state"
export PULSE_SERVER="unix:$run/pulse/native"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
  --load="module-native-protocol-unix" --load="module-null-sink sink_name=velmora_test" \
  --log-target=stderr --log-level=error >"$run/pulse.log" 2>&1 &
pa_pid=$!
cleanup() {
  kill "$pa_pid" 2>/dev/null
  wait "$pa_pid" 2>/dev/null
  rm -rf "$run"
}
trap cleanup EXIT
ready=0
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.05
done
if [ "$ready" = 1 ]; then
  pactl set-default-sink velmora_test
  export VELMORA_TEST_PULSE_SINK=velmora_test
else
  echo "pulse-run: the sound server did not start:" >&2
  cat "$run/pulse.log" >&2
fi
"$@"
exit $?
