#!/usr/bin/python3
"""What Orca says while the program is used from the keyboard, read from Orca's own debug log.

Run through orca.sh, which gives it a session bus and an X display apart from the user's.
Every utterance of Orca is a "SPEECH OUTPUT:" line of its log; the checks look for what the user
hears, in order, after each key. Exits 0 when every check holds, 1 on a failed check, 77 when Orca,
the bus or the display cannot be used.
"""
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from atspi_client import GLib, SKIP, START, check, desktop, failures, find, pump, pyatspi, wait_for, walk

# Key symbols.
ALT = 0xFFE9
CONTROL = 0xFFE3
SHIFT = 0xFFE1
TAB = 0xFF09
LEFT = 0xFF51
SPACE = 0x20
ESCAPE = 0xFF1B

class Log:
    """Orca's utterances, read from its debug log as it grows."""

    LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\{")

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def utterances(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return [m.group(1) for m in map(self.LINE.search, log) if m]
        except FileNotFoundError:
            return []

    def since_mark(self):
        return self.utterances()[self.mark:]

    def set_mark(self):
        self.mark = len(self.utterances())

    def settled(self, quiet=0.8, seconds=8):
        """The utterances since the mark once Orca has been silent for a while."""
        end = time.monotonic() + seconds
        count, still = -1, time.monotonic()
        while time.monotonic() < end:
            pump(0.1)
            now = len(self.since_mark())
            if now != count:
                count, still = now, time.monotonic()
            elif count > 0 and time.monotonic() - still >= quiet:
                break
        return self.since_mark()


class Keyboard:
    """Keys pressed on the virtual display through its test extension, as a user's keyboard would."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)

    def _send(self, symbol, press):
        self.xtst.XTestFakeKeyEvent(self.display, self.x11.XKeysymToKeycode(self.display, symbol), press, 0)
        self.x11.XFlush(self.display)
        # A typist's pace: a modifier held a moment, as a menu opened by Alt+H expects.
        pump(0.03)

    def key(self, symbol, *modifiers):
        for modifier in modifiers:
            self._send(modifier, True)
        self._send(symbol, True)
        self._send(symbol, False)
        for modifier in reversed(modifiers):
            self._send(modifier, False)

    def type(self, text):
        for character in text:
            if character.isupper():
                self.key(ord(character.lower()), SHIFT)
            else:
                self.key(ord(character))


def said(utterances, *parts):
    """True when one utterance holds every part."""
    return any(all(part in line for part in parts) for line in utterances)


class WindowAttributes(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in ("x", "y", "width", "height", "border_width", "depth")] + [
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p)]


def give_keyboard(title):
    """Gives the keyboard to the viewable top-level window of that title, as a window manager would
    when it opens; the virtual display has none. True when one was found."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return False
        attributes = WindowAttributes()
        for index in range(count.value):
            window = children[index]
            name = ctypes.c_char_p()
            if x11.XFetchName(display, window, ctypes.byref(name)) and name.value == title.encode():
                x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
                if attributes.map_state == 2:  # IsViewable
                    x11.XRaiseWindow(display, window)
                    x11.XSetInputFocus(display, window, 2, 0)
                    x11.XSync(display, 0)
                    return True
        return False
    finally:
        x11.XCloseDisplay(display)


def start_orca(folder, log_path):
    """Orca with a settings folder of its own: no key echo, no braille. Gives the process once it
    has spoken its start-up line, or None."""
    prefs = os.path.join(folder, "orca")
    os.makedirs(prefs, exist_ok=True)
    settings = {
        "general": {"enableKeyEcho": False, "enableEchoByCharacter": False, "enableEchoByWord": False,
                    "enableBraille": False, "enableSound": False, "profile": ["Default", "default"],
                    "activeProfile": ["Default", "default"], "startingProfile": ["Default", "default"]},
        "profiles": {"default": {"profile": ["Default", "default"]}},
        "pronunciations": {},
        "keybindings": {},
    }
    with open(os.path.join(prefs, "user-settings.conf"), "w", encoding="utf-8") as file:
        json.dump(settings, file)
    # Orca loads this with the settings; its log is read while it grows, so each line is written
    # out at once rather than when a buffer fills.
    with open(os.path.join(prefs, "orca-customizations.py"), "w", encoding="utf-8") as file:
        file.write("import orca.debug\nif orca.debug.debugFile:\n"
                   "    orca.debug.debugFile.reconfigure(line_buffering=True)\n")
    # Role names in English, whatever the machine's language; a home of its own, so that nothing of
    # the user's own Orca is read or written.
    home = os.path.join(folder, "home")
    os.makedirs(home, exist_ok=True)
    environment = dict(os.environ, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8", HOME=home,
                       XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"))
    # Never --replace: it kills every Orca of the same user that pgrep finds (orca.sh keeps the
    # others out of sight, or skips the test when it cannot).
    for attempt in range(2):
        orca = subprocess.Popen(["orca", "-u", prefs, "--debug-file", log_path], env=environment,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if wait_for(lambda: Log(log_path).utterances() or orca.poll() is not None, 20) and orca.poll() is None:
            return orca
        orca.kill()
        orca.wait()
    return None


def main():
    if len(sys.argv) != 2:
        print("usage: orca.py PROGRAM")
        return 2
    if os.environ.get("TOLVANE_ORCA_ISOLATION") not in ("pid", "none"):
        print("SKIP: run through orca.sh, which keeps the test's Orca apart from the user's")
        return SKIP
    bus = desktop()
    if bus is None:
        return SKIP

    folder = tempfile.mkdtemp(prefix="tolvane-orca-")
    runtime = tempfile.mkdtemp(prefix="tolvane-run-")
    os.chmod(runtime, 0o700)
    program = os.path.join(folder, "tolvane")
    shutil.copy2(sys.argv[1], program)
    catalog = os.path.join(os.path.dirname(sys.argv[1]), "datatype.dat")
    if os.path.exists(catalog):
        shutil.copy2(catalog, folder)
    log = Log(os.path.join(folder, "orca.log"))
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    orca = process = None
    try:
        orca = start_orca(folder, log.path)
        if orca is None:
            print("SKIP: Orca did not start on this display")
            return SKIP
        print(f"     {time.monotonic() - START:5.1f}s Orca started: {log.utterances()[:1]}")
        process = subprocess.Popen([program], env=environment)
        app = wait_for(lambda: next((a for a in walk(bus, 39) if a.getRole() == pyatspi.ROLE_APPLICATION
                                     and a.name == "tolvane"), None), 20)
        if app is None:
            check(False, f"the program is on the accessibility bus (it {'ended' if process.poll() is not None else 'runs'})")
            return 1
        frame = wait_for(lambda: next(iter(find(app, pyatspi.ROLE_FRAME, "Tolvane")), None), 10)
        fields = wait_for(lambda: find(app, pyatspi.ROLE_TEXT, "プロパティ名"), 10)
        check(frame is not None and bool(fields), "the main window and its property name field are on the bus")
        if not fields:
            return 1

        keyboard = Keyboard()
        # There is no window manager: the window is given the keyboard through its field.
        log.set_mark()
        heard = []
        for attempt in range(3):
            if wait_for(lambda: give_keyboard("Tolvane"), 5):
                heard = log.settled()
            if said(heard, "プロパティ名"):
                break
        check(said(heard, "プロパティ名", "text"), f"the window opens in the property name field: {heard}")

        # A failed add by its access key: the message, and the keyboard stays in the field.
        caution = "注意 : プロパティ名が入力されていません。"
        for attempt in range(1, 5):
            log.set_mark()
            keyboard.key(ord("e"), ALT)
            heard = log.settled()
            check(said(heard, caution) and not said(heard, "ファイル(F)"),
                  f"Alt+E with nothing entered, try {attempt}, says the caution, not the menu: {heard}")
            # The keyboard is left where the check put it: Left moves in the field, not the menus.
            log.set_mark()
            keyboard.key(LEFT)
            heard = log.settled(quiet=0.5, seconds=1.5)
            check(not said(heard, "ヘルプ(H)") and not said(heard, "ファイル(F)"),
                  f"the next Left arrow stays in the field: {heard}")

        # Tabbing through the editor names each control before its content.
        log.set_mark()
        keyboard.type("UserName")
        keyboard.key(TAB)
        heard = log.settled()
        check(said(heard, "データ型", "combo box") and not said(heard, "UserName"),
              f"Tab names the type combo by its label: {heard}")
        check(not said(heard, "データ型. データ型") and sum("データ型" in line for line in heard) == 1,
              f"the empty combo does not repeat its name as its value: {heard}")
        log.set_mark()
        keyboard.type("String")
        # With text in it the combo is still named by its label.
        def combo_holding_text():
            for combo in find(app, pyatspi.ROLE_COMBO_BOX):
                for part in walk(combo):
                    if part.getRole() == pyatspi.ROLE_TEXT and part.queryText().getText(0, -1) == "String":
                        return combo
            return None

        combo = wait_for(combo_holding_text, 3)
        check(combo is not None and combo.name == "データ型",
              f"the type combo holding String is named データ型: {combo.name if combo else None!r}")
        keyboard.key(TAB)
        heard = log.settled()
        named = next((i for i, line in enumerate(heard) if "メンバ変数名" in line), None)
        # Orca reads a selection one character short at its end ("strUserNam selected"), on any
        # Qt line edit.
        check(named is not None and said(heard[named:], "strUserNam", "selected")
              and not said(heard[:named], "strUserNam") and not said(heard, "Selection deleted"),
              f"Tab names the member field, then its suggested text: {heard}")
        log.set_mark()
        keyboard.key(TAB)
        heard = log.settled()
        check(said(heard, "Let", "check box") and not said(heard, "プロシージャ check box"),
              f"the Let box speaks its own caption: {heard}")
        keyboard.key(SPACE)
        log.set_mark()
        keyboard.key(TAB)
        heard = log.settled()
        check(said(heard, "Get", "check box"), f"the Get box speaks its own caption: {heard}")
        keyboard.key(SPACE)

        # The add, then the copy of the declarations, by access keys: the copy's notice is heard.
        keyboard.key(ord("e"), ALT)
        log.settled()
        log.set_mark()
        keyboard.key(ord("v"), ALT)
        heard = log.settled()
        check(said(heard, "確認 : メンバ変数をコピーしました。"), f"the copy's notice is heard: {heard}")
        log.set_mark()
        keyboard.key(ord("v"), ALT)
        heard = log.settled()
        check(said(heard, "確認 : メンバ変数をコピーしました。"), f"the same notice again is heard again: {heard}")

        # The next page by Ctrl+Tab says the page's name.
        log.set_mark()
        keyboard.key(TAB, CONTROL)
        heard = log.settled()
        check(said(heard, "データ型設定") and said(heard, "データ型名"),
              f"Ctrl+Tab says the new page and its first field: {heard}")
        log.set_mark()
        keyboard.key(TAB, CONTROL)
        heard = log.settled()
        check(said(heard, "プロパティ作成") and said(heard, "プロパティ名"),
              f"Ctrl+Tab back says the first page and its field: {heard}")

        # The About box by its menu: the product name and version, the links by their captions.
        # On a busy machine the menu may open late: the keys are tried again until it has.
        log.set_mark()
        for attempt in range(3):
            keyboard.key(ord("h"), ALT)
            if wait_for(lambda: said(log.since_mark(), "バージョン情報(V)"), 5):
                break
            keyboard.key(ESCAPE)
        keyboard.key(ord("v"))
        wait_for(lambda: said(log.since_mark(), "ﾊﾞｰｼﾞｮﾝ情報"), 10)
        heard = log.settled(quiet=1.2)
        check(said(heard, "ﾊﾞｰｼﾞｮﾝ情報") and said(heard, "Tolvane") and said(heard, "Version 2.0.1"),
              f"the About box says the product name and version: {heard}")
        links = [(n.name, [t.name for r in n.getRelationSet() for t in
                           (r.getTarget(i) for i in range(r.getNTargets()))
                           if r.getRelationType() == pyatspi.RELATION_LABELLED_BY])
                 for n in walk(app) if n.getRole() in (pyatspi.ROLE_LINK, pyatspi.ROLE_TEXT)
                 and n.parent is not None and find_dialog(n)]
        check(len(links) == 4 and all(labels for _, labels in links),
              f"each link of the About box is labelled by its caption: {links}")
        log.set_mark()
        keyboard.key(TAB)
        heard = log.settled()
        check(said(heard, "URL") or said(heard, "MailTo"), f"a link is spoken with its caption: {heard}")
    finally:
        # Killed before the test's own end: an Orca started elsewhere with --replace (outside this
        # test's namespace it sees every Orca of the user) ended it, and what follows was never
        # heard. A crash of Orca's own ends it by another signal.
        replaced = orca is not None and orca.poll() == -signal.SIGKILL
        for child in (process, orca):
            if child is not None:
                child.kill()
                child.wait()
        if replaced:
            print("SKIP: the test's Orca was killed from outside (another Orca of this user started with --replace)")
        if failures:
            print("Orca's utterances:")
            for line in log.utterances():
                print("   ", line)
        # TOLVANE_ORCA_LOG=path keeps Orca's whole log, to see why it said what it said.
        if os.environ.get("TOLVANE_ORCA_LOG") and os.path.exists(log.path):
            shutil.copy(log.path, os.environ["TOLVANE_ORCA_LOG"])
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)
    if replaced:
        return SKIP
    return 1 if failures else 0


def find_dialog(node):
    try:
        while node is not None:
            if node.getRole() == pyatspi.ROLE_DIALOG:
                return True
            node = node.parent
    except GLib.Error:
        pass
    return False


if __name__ == "__main__":
    sys.exit(main())
