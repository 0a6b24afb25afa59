#!/usr/bin/env bash
# The installed program under faults: a full disk under its output and under its temporary
# file, a full standard output, /dev/stdout, and /dev/null for a normal user. The full disks
# are small tmpfs mounts in a private mount namespace, so this needs root; elsewhere it is
# skipped (exit 77).
#   tests/cli/faults.sh TARNWELL
set -euo pipefail
tarnwell=$1
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "skipped: needs root and unshare -m"
    exit 77
fi
if [ -z "${TARNWELL_FAULTS_NAMESPACE:-}" ]; then
    exec env TARNWELL_FAULTS_NAMESPACE=1 unshare -m --propagation private "$0" "$@"
fi

# A private /dev with the few nodes used here: whatever the program does to them cannot harm
# the system's.
mount -t tmpfs -o size=64k,mode=755 tmpfs /dev
mknod -m 666 /dev/null c 1 3
mknod -m 666 /dev/full c 1 7
ln -s /proc/self/fd /dev/fd
ln -s /proc/self/fd/1 /dev/stdout
ln -s /proc/self/fd/2 /dev/stderr

work=$(mktemp -d -p /var/tmp)
trap 'umount -q "$work/small" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/small"
mount -t tmpfs -o size=64k tmpfs "$work/small"
# And a full /tmp, the temporary folder when TMPDIR is not set. A program built under /tmp
# keeps its own folder there, bound in from the real one, so only new files find the disk full.
# Its mount point is an empty folder that is only ever rmdir'ed: removing a tree that holds a
# bind of the real /tmp would empty the real /tmp.
program=$(readlink -f "$tarnwell")
if [[ "$program" == /tmp/* ]]; then
    top=${program#/tmp/}
    top=/tmp/${top%%/*}
    keep=$(mktemp -d -p /var/tmp)
    trap 'umount -q "$top" "$keep" 2>/dev/null; rmdir "$keep" 2>/dev/null
          umount -q "$work/small" 2>/dev/null || true; rm -rf "$work"' EXIT
    mount --bind "$top" "$keep"
    mount -t tmpfs -o size=64k tmpfs /tmp
    mkdir "$top"
    mount --bind "$keep" "$top"
else
    mount -t tmpfs -o size=64k tmpfs /tmp
fi
site=(--meter 2.067 --bore 0.5 --gravity 0.615)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# check NAME STATUS MESSAGE: the last run's status and standard error.
check() {
    [ "$status" -eq "$2" ] || fail "$1: status $status, not $2"
    [ "$(cat "$work/err")" = "$3" ] || fail "$1: said '$(cat "$work/err")', not '$3'"
}
run() {
    status=0
    "$@" 2>"$work/err" || status=$?
}

# 5000 readings a minute apart: far more output than the small disk holds.
awk 'BEGIN { print "time,pressure,differential,temperature"
             for (i = 0; i < 5000; i++)
                 printf "2024-01-%02d %02d:%02d,100,4.9,55\n", 1 + int(i / 1440),
                        int(i % 1440 / 60), i % 60 }' >"$work/many.csv"
# 200000 readings a second apart: the rows are written while the rest is still being read.
awk 'BEGIN { print "time,pressure,differential,temperature"
             for (i = 0; i < 200000; i++)
                 printf "2024-01-%02d %02d:%02d:%02d,100,4.9,55\n", 1 + int(i / 86400),
                        int(i % 86400 / 3600), int(i % 3600 / 60), i % 60 }' >"$work/long.csv"
# One timed row, then 60000 without a good time: held back until the next, past the memory
# limit, so they go to the temporary file.
awk 'BEGIN { print "time,pressure,differential,temperature"
             print "2024-01-01 00:00,100,4.9,55"
             for (i = 0; i < 60000; i++) print "no time,100,4.9,55"
             print "2024-01-01 01:00,100,4.9,55" }' >"$work/held.csv"

run "$tarnwell" batch "$work/many.csv" "${site[@]}" -o "$work/small/out.csv"
check "full disk under -o" 2 "tarnwell: cannot write $work/small/out.csv: No space left on device"
[ -z "$(ls -A "$work/small")" ] || fail "full disk under -o: left $(ls -A "$work/small")"

# The disk fills while rows are still being read: the same message, and no hang between the
# thread that reads and the one that writes.
run timeout 60 "$tarnwell" batch "$work/long.csv" "${site[@]}" -o "$work/small/out.csv"
check "full disk mid-run" 2 "tarnwell: cannot write $work/small/out.csv: No space left on device"
run timeout 60 "$tarnwell" batch "$work/long.csv" "${site[@]}" >/dev/full
check "full standard output mid-run" 2 "tarnwell: cannot write <stdout>: No space left on device"

# A reader that stops early: the program ends (by SIGPIPE as any filter does, or with EPIPE
# said when the signal is ignored), and never waits for ever.
first=$({
    status=0
    timeout 60 "$tarnwell" batch "$work/long.csv" "${site[@]}" || status=$?
    echo "$status" >"$work/status"
} | head -n 1) || true
[ "$(cat "$work/status")" = 141 ] || fail "| head -1: status $(cat "$work/status"), not SIGPIPE's"
[ "$first" = time,pressure,differential,temperature,flow_mcfd,volume_mcf,status ] ||
    fail "| head -1: first line '$first'"
status=0
(trap '' PIPE; timeout 60 "$tarnwell" batch "$work/long.csv" "${site[@]}" 2>"$work/err" |
    head -n 1 >/dev/null; exit "${PIPESTATUS[0]}") || status=$?
check "| head -1 with SIGPIPE ignored" 2 "tarnwell: cannot write <stdout>: Broken pipe"

echo precious >"$work/out.csv"
TMPDIR=$work/small run "$tarnwell" batch "$work/held.csv" "${site[@]}" -o "$work/out.csv"
check "full temporary folder" 2 \
    "tarnwell: cannot write a temporary file in $work/small: No space left on device"
[ "$(cat "$work/out.csv")" = precious ] || fail "full temporary folder: the output was replaced"
[ -z "$(ls -A "$work/small")" ] || fail "full temporary folder: left $(ls -A "$work/small")"

run env -u TMPDIR "$tarnwell" batch "$work/held.csv" "${site[@]}" -o "$work/out.csv"
check "full /tmp" 2 "tarnwell: cannot write a temporary file in /tmp: No space left on device"
[ "$(cat "$work/out.csv")" = precious ] || fail "full /tmp: the output was replaced"

run "$tarnwell" batch "$work/many.csv" "${site[@]}" >/dev/full
check "full standard output" 2 "tarnwell: cannot write <stdout>: No space left on device"
run "$tarnwell" flow "${site[@]}" --temperature 55 --pressure 100 --differential 4.9 >/dev/full
check "flow to a full standard output" 2 "tarnwell: cannot write <stdout>: No space left on device"

# /dev/stdout is the shell's redirection, appending included; the file stays a plain file.
"$tarnwell" batch "$work/many.csv" "${site[@]}" >"$work/expected.csv"
echo before >"$work/stdout.csv"
run "$tarnwell" batch "$work/many.csv" "${site[@]}" -o /dev/stdout >>"$work/stdout.csv"
check "-o /dev/stdout" 0 ""
{ echo before; cat "$work/expected.csv"; } | cmp -s - "$work/stdout.csv" ||
    fail "-o /dev/stdout: not appended to what the shell opened"

# A normal user can write to /dev/null, which stays the device.
chmod a+rx "$work" && chmod a+r "$work/many.csv"
run setpriv --reuid=65534 --regid=65534 --clear-groups "$tarnwell" batch "$work/many.csv" \
    "${site[@]}" -o /dev/null --totals /dev/stdout >"$work/days.csv"
check "-o /dev/null as a normal user" 0 ""
[ -c /dev/null ] || fail "/dev/null is no longer a device"
[ "$(head -n 1 "$work/days.csv")" = day,volume_mcf,rows,rejected ] ||
    fail "--totals /dev/stdout as a normal user: no totals"

[ "$failures" -eq 0 ] && echo "all fault checks passed"
exit $((failures > 0))
