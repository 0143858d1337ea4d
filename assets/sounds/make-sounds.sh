#!/usr/bin/env bash
# Makes the two order sounds with sox (libsox-fmt-mp3 for the MP3 encoder):
#   alert.mp3    a rising three-note chime, about 0.8 s, for each new order
#   warning.mp3  four urgent two-tone beeps, about 2 s, repeated while a banner waits
# The committed files were made with this script; run it again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

note() { # note <file> <seconds> <frequency> [fade-out seconds]
  sox -n -r 44100 -c 1 -b 16 "$1" synth "$2" sine "$3" fade q 0.005 "$2" "${4:-0.04}"
}
silence() { sox -n -r 44100 -c 1 -b 16 "$1" trim 0 "$2"; }

note "$tmp/a1.wav" 0.14 988
note "$tmp/a2.wav" 0.14 1319
note "$tmp/a3.wav" 0.50 1760 0.40
silence "$tmp/gap.wav" 0.03
sox "$tmp/a1.wav" "$tmp/gap.wav" "$tmp/a2.wav" "$tmp/gap.wav" "$tmp/a3.wav" "$tmp/alert.wav" norm -3
sox "$tmp/alert.wav" -C 128 alert.mp3

note "$tmp/w1.wav" 0.16 1047
note "$tmp/w2.wav" 0.16 784
silence "$tmp/wgap.wav" 0.18
parts=()
for _ in 1 2 3 4; do parts+=("$tmp/w1.wav" "$tmp/w2.wav" "$tmp/wgap.wav"); done
sox "${parts[@]}" "$tmp/warning.wav" norm -3
sox "$tmp/warning.wav" -C 128 warning.mp3
