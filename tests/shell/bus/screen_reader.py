#!/usr/bin/python3
"""What a screen reader hears of the running program, read from the accessibility bus (AT-SPI).

Run inside a session bus and an X display: dbus-run-session -- xvfb-run -a screen_reader.py PROGRAM.
Exits 0 when every check holds, 1 on a failed check, 77 when the bus or the display cannot be used.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from atspi_client import Atspi, GLib, SKIP, check, desktop, failures, find, pyatspi, wait_for, walk


def main():
    if len(sys.argv) != 2:
        print("usage: screen_reader.py PROGRAM")
        return 2
    bus = desktop()
    if bus is None:
        return SKIP

    # The program copied into a folder of its own (it keeps its catalog beside itself), with its own
    # runtime directory for the single-instance lock.
    folder = tempfile.mkdtemp(prefix="tolvane-bus-")
    runtime = tempfile.mkdtemp(prefix="tolvane-run-")
    os.chmod(runtime, 0o700)
    program = os.path.join(folder, "tolvane")
    shutil.copy2(sys.argv[1], program)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([program], env=environment)

    names = []  # (source role, name) of every name change announced

    def on_name_change(event):
        try:
            names.append((event.source.getRole(), event.source.name))
        except GLib.Error:
            pass

    focused = []

    def on_focus(event):
        if event.detail1 == 1:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        app = wait_for(lambda: next((a for a in walk(bus, 39) if a.getRole() == pyatspi.ROLE_APPLICATION
                                     and a.name == "tolvane"), None), 20)
        if app is None:
            if process.poll() is not None:
                check(False, f"the program runs (it ended with {process.returncode})")
                return 1
            print("SKIP: the program runs but did not appear on the accessibility bus")
            return SKIP
        frame = wait_for(lambda: next(iter(find(app, pyatspi.ROLE_FRAME, "Tolvane")), None), 10)
        check(frame is not None, "the main window is on the bus")
        if frame is None:
            return 1

        # A status bar message is heard: pressing the entry button with nothing entered.
        bars = find(frame, pyatspi.ROLE_STATUS_BAR)
        check(len(bars) == 1, "one status bar")
        entry = find(frame, pyatspi.ROLE_PUSH_BUTTON, "追加(E)")
        check(len(entry) >= 1, "the entry button is named 追加(E)")
        caution = "注意 : プロパティ名が入力されていません。"
        for attempt in range(2):
            action = entry[0].queryAction()
            action.doAction(0)
            wait_for(lambda: names.count((pyatspi.ROLE_STATUS_BAR, caution)) > attempt, 5)
        check(names.count((pyatspi.ROLE_STATUS_BAR, caution)) == 2,
              "the caution is announced on the status bar each time it is shown")
        check(bars and bars[0].name == caution, "the status bar reads the caution")

        # The arrow and cross buttons of both pages describe what they do.
        described = {}
        for caption in ("↑", "↓", "×"):
            buttons = find(frame, pyatspi.ROLE_PUSH_BUTTON, caption)
            described[caption] = sorted(b.description for b in buttons)
        check(described == {"↑": ["上へ移動"] * 2, "↓": ["下へ移動"] * 2, "×": ["削除"] * 2},
              f"the ↑ ↓ × buttons of both pages have descriptions: {described}")

        # The About box opens with the focus on a named control. Its menu item runs the box's
        # modal loop before it answers, so the call is left to time out.
        item = find(frame, pyatspi.ROLE_MENU_ITEM, "バージョン情報(V)")
        check(len(item) == 1, "the version menu item is on the bus")
        if item:
            Atspi.set_timeout(1000, 0)
            try:
                item[0].queryAction().doAction(0)
            except GLib.Error:
                pass
            about = wait_for(lambda: next(iter(find(app, pyatspi.ROLE_DIALOG, "ﾊﾞｰｼﾞｮﾝ情報")), None), 10)
            check(about is not None, "the About box opens")

            def focused_in_about():
                for node in reversed(focused):
                    try:
                        parent = node
                        while parent is not None and parent.getRole() != pyatspi.ROLE_DIALOG:
                            parent = parent.parent
                        if parent is not None and parent.name == "ﾊﾞｰｼﾞｮﾝ情報":
                            return node
                    except GLib.Error:
                        continue
                return None

            node = wait_for(focused_in_about, 10)
            check(node is not None and bool(node.name),
                  f"the About box's focus is on a named control: {node.name if node else None!r}")
    finally:
        process.kill()
        process.wait()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
