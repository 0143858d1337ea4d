#!/bin/sh
# Runs a command beside a small file system of its own: a 1 MiB tmpfs mounted in a private
# mount namespace (unshare -m, which needs root or CAP_SYS_ADMIN), its folder exported as
# VELMORA_TEST_SMALL_DISK. A test fills it to have writes refused for want of space, as on a
# full disk, and frees it again. Nothing outside the namespace sees the mount. Where no such
# namespace can be made, the command runs alone and its checks decide (a skip outside CI).
#   sh small-disk-run.sh CMD...
set -u
dir="$(mktemp -d)"
if unshare -m --propagation private sh -c 'mount -t tmpfs -o size=64k velmora-probe "$1"' sh "$dir" 2>/dev/null; then
  unshare -m --propagation private sh -c '
    dir="$1"; shift
    mount -t tmpfs -o size=1m,mode=0700 velmora-small-disk "$dir" || exit 1
    VELMORA_TEST_SMALL_DISK="$dir" exec "$@"' sh "$dir" "$@"
  status=$?
else
  echo "small-disk-run: no private mount namespace here; running without a small disk" >&2
  "$@"
  status=$?
fi
rmdir "$dir" 2>/dev/null
exit $status
