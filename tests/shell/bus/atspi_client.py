"""What both accessibility-bus checks share: the AT-SPI client, the ok/FAIL lines, walking a tree of
accessible objects, waiting for events, and reaching the bus at all.

Imported by screen_reader.py and orca.py, which lie beside it.
"""
import os
import subprocess
import sys
import time

SKIP = 77
START = time.monotonic()

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
    import pyatspi
except (ImportError, ValueError) as error:
    print(f"SKIP: no AT-SPI client library ({error})")
    sys.exit(SKIP)

failures = []


def check(condition, what):
    print(f"{'ok  ' if condition else 'FAIL'} {time.monotonic() - START:5.1f}s {what}")
    if not condition:
        failures.append(what)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except GLib.Error:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except GLib.Error:
            continue
        yield from walk(child, depth + 1)


def find(root, role, name=None):
    return [n for n in walk(root) if n.getRole() == role and (name is None or n.name == name)]


def pump(seconds):
    """Lets events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        pump(0.1)


def desktop():
    """The bus's desktop, or None (with the reason printed) when there is no display or no bus."""
    if not os.environ.get("DISPLAY"):
        print("SKIP: no X display")
        return None
    # The client library ends the process when it finds no bus, so a child tries first.
    probe = subprocess.run([sys.executable, "-c", "import pyatspi; pyatspi.Registry.getDesktop(0).childCount"],
                           capture_output=True, text=True, timeout=30)
    if probe.returncode != 0:
        reason = (probe.stderr.strip().splitlines() or ["no answer"])[-1]
        print(f"SKIP: the accessibility bus cannot be reached ({reason})")
        return None
    return pyatspi.Registry.getDesktop(0)
