#!/bin/sh
# Runs import_orca.py against the program with the screen reader Orca, inside its own process
# namespace, a private session bus and a virtual X display. Exits 77 (skipped) with the reason when a part of that set-up is missing.
program=$1
here=$(dirname "$0")
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)
for tool in dbus-run-session xvfb-run xauth orca; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (packages dbus xvfb xauth orca)"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
# Orca refuses to start beside another Orca of the same user, and --replace would end that one: it
# runs where it sees no other process.
unshare --pid --fork --mount-proc true 2>/dev/null || { echo "SKIP: no process namespace of its own for Orca (unshare)"; exit 77; }
exec unshare --pid --fork --mount-proc dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$python" "$here/import_orca.py" "$program"
