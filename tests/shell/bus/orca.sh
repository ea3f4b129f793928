#!/bin/sh
# Runs a check script (orca.py unless another is given) against the program with the screen reader
# Orca, inside a private session bus and a virtual X display. Exits 77 (skipped) with the reason when
# a part of that set-up is missing. Usage: orca.sh PROGRAM [SCRIPT]
#
# The test's Orca must never reach the screen reader of the person running the suite: Orca looks
# for other Orcas of the same user with pgrep and kills them on --replace, or refuses to start
# beside them without it. So the whole session runs in a PID namespace of its own, where pgrep sees
# only this test's processes; where no namespace can be had, Orca runs without --replace in a home,
# runtime folder and session bus of its own, and the test is skipped when another Orca of this
# user is running.
program=$1
here=$(cd "$(dirname "$0")" && pwd)
script=${2:-$here/orca.py}
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)
for tool in dbus-run-session xvfb-run xauth orca; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (packages dbus xvfb xauth orca)"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

# A runtime folder of the test's: the accessibility bus launcher keeps its socket there.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-orca-run-XXXXXX") || exit 1
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
session="dbus-run-session -- xvfb-run -a -s \"-screen 0 1024x768x24\" \"$python\" \"$script\" \"$program\""

# The first of these that works on this machine: a PID namespace (with its own /proc, so that
# pgrep looks inside it alone) as the user is, or inside a user namespace where the user is root.
for isolate in "unshare --pid --fork --mount-proc" "unshare --user --map-root-user --pid --fork --mount-proc"; do
    if $isolate sh -c 'test "$$" = 1' 2>/dev/null; then
        XDG_RUNTIME_DIR=$runtime TOLVANE_ORCA_ISOLATION=pid $isolate sh -c "$session"
        exit $?
    fi
done
if pgrep -u "$(id -u)" -x orca >/dev/null 2>&1; then
    echo "SKIP: another Orca of this user is running, and no PID namespace (unshare) can be had to keep the test's Orca apart from it"
    exit 77
fi
XDG_RUNTIME_DIR=$runtime TOLVANE_ORCA_ISOLATION=none sh -c "$session"
