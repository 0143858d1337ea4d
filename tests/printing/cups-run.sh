#!/bin/sh
# Runs a command beside a print server of its own: a private cupsd whose ServerRoot and
# every folder are in a temporary directory, listening on a socket there (and on a free
# port of 127.0.0.1), with two queues on the cups-pdf backend: "Kitchen", and "Closed",
# which refuses jobs. Exports CUPS_SERVER (libcups and Qt's printer list then see only
# these queues), VELMORA_TEST_CUPS=1, VELMORA_TEST_CUPSD_PID and VELMORA_TEST_CUPS_PDF_OUT
# (the folder cups-pdf writes "<title>-job_<id>.pdf" into, the job's title without an
# extension of up to three letters). Without cupsd or cups-pdf, or
# when the server does not start, the command runs alone and its checks decide (a skip
# outside CI).
#   sh cups-run.sh CMD...
# With --stopped, no server runs: CUPS_SERVER names a socket in a temporary directory that
# nobody listens on, as on a computer whose print server is stopped, and
# VELMORA_TEST_CUPS_STOPPED=1 is exported.
#   sh cups-run.sh --stopped CMD...
set -u
if [ "${1:-}" = "--stopped" ]; then
  shift
  stopped="$(mktemp -d)"
  trap 'rm -rf "$stopped"' EXIT
  export CUPS_SERVER="$stopped/cups.sock"
  export VELMORA_TEST_CUPS_STOPPED=1
  "$@"
  exit $?
fi
cupsd=/usr/sbin/cupsd
ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
if [ ! -x "$cupsd" ] || ! command -v lpadmin >/dev/null 2>&1 || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
  echo "cups-run: cupsd, lpadmin or cups-pdf missing; running without a print server" >&2
  exec "$@"
fi
root="$(mktemp -d)"
chmod 755 "$root"
mkdir -p "$root/spool/tmp" "$root/cache" "$root/logs" "$root/state" "$root/ppd" "$root/tmp"
# Filters run as lp and write into TempDir.
chmod 1777 "$root/tmp" "$root/spool/tmp"
cat >"$root/cupsd.conf" <<CONF
Listen $root/cups.sock
Listen 127.0.0.1:0
LogLevel warn
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
ErrorLog $root/logs/error_log
AccessLog $root/logs/access_log
PageLog $root/logs/page_log
CONF
"$cupsd" -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" >"$root/logs/cupsd.out" 2>&1 &
cupsd_pid=$!
cleanup() {
  kill -CONT "$cupsd_pid" 2>/dev/null
  kill "$cupsd_pid" 2>/dev/null
  wait "$cupsd_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
export CUPS_SERVER="$root/cups.sock"
ready=0
# Up to 20 s: with the whole suite starting servers side by side, a print server can take
# several seconds to answer.
for _ in $(seq 1 400); do
  if lpstat -r >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.05
done
# A server that answers may still refuse its first administration requests for a moment (seen
# when the whole suite starts servers side by side): the queues are set up again until they take.
# cups-pdf names a file after the job's title only with TitlePref=1: by default it takes the
# title line of the PostScript it is given, which it copies without ending it, so that some of
# its own memory follows the title ("receipt.pdf___enable-job_1.pdf").
queues() {
  lpadmin -p Kitchen -v cups-pdf:/ -m "$ppd" -o TitlePref=1 -E \
    && lpadmin -p Closed -v cups-pdf:/ -m "$ppd" -o TitlePref=1 -E \
    && cupsreject Closed \
    && lpadmin -d Kitchen
}
configured=0
if [ "$ready" = 1 ]; then
  for _ in $(seq 1 40); do
    if queues 2>"$root/logs/lpadmin.err"; then configured=1; break; fi
    sleep 0.25
  done
fi
if [ "$configured" = 1 ]; then
  export VELMORA_TEST_CUPS=1
  export VELMORA_TEST_CUPSD_PID="$cupsd_pid"
  home="$(getent passwd "$(id -un)" | cut -d: -f6)"
  export VELMORA_TEST_CUPS_PDF_OUT="$home/PDF"
else
  echo "cups-run: the print server did not start:" >&2
  cat "$root/logs/cupsd.out" "$root/logs/error_log" "$root/logs/lpadmin.err" >&2 2>/dev/null
fi
"$@"
exit $?
