#!/usr/bin/python3
"""What Orca says of the import table's tick boxes, read from Orca's own debug log, and what the
accessibility bus carries for them.

Run through tests/shell/bus/orca.sh PROGRAM import_orca.py, which gives it a session bus, an X
display and Orca's isolation from the person running the tests. Exits 0 when every check holds, 1
on a failed check, 77 when Orca, the bus or the display cannot be used.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shell", "bus"))
from atspi_client import SKIP, check, desktop, failures, find, pyatspi, wait_for, walk  # noqa: E402
from orca import CONTROL, SPACE, TAB, Keyboard, Log, give_keyboard, said, start_orca  # noqa: E402

RETURN = 0xFF0D
RIGHT = 0xFF53
DOWN = 0xFF54


def main():
    if len(sys.argv) != 2:
        print("usage: import_orca.py PROGRAM")
        return 2
    if os.environ.get("TOLVANE_ORCA_ISOLATION") not in ("pid", "none"):
        print("SKIP: run through tests/shell/bus/orca.sh, which keeps the test's Orca apart from the user's")
        return SKIP
    bus = desktop()
    if bus is None:
        return SKIP
    folder = tempfile.mkdtemp(prefix="tolvane-import-orca-")
    runtime = tempfile.mkdtemp(prefix="tolvane-run-")
    os.chmod(runtime, 0o700)
    program = os.path.join(folder, "tolvane")
    shutil.copy2(sys.argv[1], program)
    catalog = os.path.join(os.path.dirname(sys.argv[1]), "datatype.dat")
    if os.path.exists(catalog):
        shutil.copy2(catalog, folder)
    log = Log(os.path.join(folder, "orca.log"))
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, HOME=folder,
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    orca = process = None
    try:
        orca = start_orca(folder, log.path)
        if orca is None:
            print("SKIP: Orca did not start on this display")
            return SKIP
        process = subprocess.Popen([program], env=environment)
        app = wait_for(lambda: next((a for a in walk(bus, 39) if a.getRole() == pyatspi.ROLE_APPLICATION
                                     and a.name == "tolvane"), None), 45)
        check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1
        keyboard = Keyboard()
        wait_for(lambda: give_keyboard("Tolvane"), 10)
        log.settled(quiet=1.0, seconds=15)
        keyboard.key(ord("i"), CONTROL)
        dialog = wait_for(lambda: next(iter(find(app, pyatspi.ROLE_DIALOG, "宣言から取り込み")), None), 10)
        check(dialog is not None, "Ctrl+I opens the import dialog")
        if dialog is None:
            return 1
        # With no window manager the dialog may not hold the keyboard under load: it is given it, as
        # a window manager would (its title is UTF-8, which XFetchName does not give back as such).
        if shutil.which("xdotool"):
            wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "宣言から取り込み",
                                             "windowfocus", "--sync"], stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, timeout=10).returncode == 0, 10)
        log.settled(quiet=1.0, seconds=15)
        keyboard.type("Private mstrName As String")
        keyboard.key(RETURN)
        keyboard.type("Private mlngA(3) As Long")
        log.settled(quiet=1.0, seconds=15)

        # Tab to the table: its first box, with its state.
        log.set_mark()
        for key in (TAB, TAB, TAB):
            keyboard.key(key)
        heard = log.settled(quiet=1.0, seconds=15)
        check(said(heard, "取込", "check box", "checked"), f"the table's first box is a check box with its state: {heard}")
        log.set_mark()
        keyboard.key(SPACE)
        heard = log.settled(quiet=1.0, seconds=15)
        check(said(heard, "not checked"), f"Space on it says it is no longer ticked: {heard}")
        keyboard.key(SPACE)
        log.settled(quiet=1.0, seconds=15)

        # Along the row to Let, then to the greyed Set.
        for step in range(6):
            log.set_mark()
            keyboard.key(RIGHT)
            heard = log.settled(quiet=1.0, seconds=15)
        check(said(heard, "Let", "check box", "checked"), f"the Let box says its name and state: {heard}")
        log.set_mark()
        keyboard.key(SPACE)
        heard = log.settled(quiet=1.0, seconds=15)
        check(said(heard, "not checked"), f"Space on Let says its change: {heard}")
        log.set_mark()
        keyboard.key(RIGHT)
        heard = log.settled(quiet=1.0, seconds=15)
        check(said(heard, "Set", "check box", "not checked") and said(heard, "grayed"),
              f"the Set box of a String is greyed to the screen reader: {heard}")

        # Down to the refused row: it is reached, and its reason is heard whole.
        log.set_mark()
        keyboard.key(DOWN)
        heard = log.settled(quiet=1.0, seconds=15)
        check(said(heard, "2 行目: 配列は取り込めません。"), f"the refused row is reached and its reason heard: {heard}")

        # On the bus itself: the table's boxes are check boxes; one that can be changed offers
        # "toggle", a greyed one is not sensitive and offers nothing.
        table = next(iter(find(dialog, pyatspi.ROLE_TABLE, "取り込む内容")), None)
        check(table is not None, "the table is on the bus")
        if table is None:
            return 1
        cell = lambda row, column: table.queryTable().getAccessibleAt(row, column)
        actions = lambda node: [node.queryAction().getName(i) for i in range(node.queryAction().nActions)]
        let, greyed = cell(0, 6), cell(0, 7)
        check(let.getRole() == pyatspi.ROLE_CHECK_BOX and let.name == "Let" and actions(let) == ["toggle"]
              and let.getState().contains(pyatspi.STATE_SENSITIVE),
              f"the Let box of row 1 is a check box offering toggle: {let.getRoleName()} {let.name} {actions(let)}")
        check(greyed.getRole() == pyatspi.ROLE_CHECK_BOX and not actions(greyed)
              and not greyed.getState().contains(pyatspi.STATE_SENSITIVE),
              f"the greyed Set box is not sensitive and offers nothing: {actions(greyed)}")
    finally:
        for child in (process, orca):
            if child is not None:
                child.kill()
                child.wait()
        if failures:
            print("Orca's utterances:")
            for line in log.utterances():
                print("   ", line)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
