"""What the application shows, read from its accessibility tree over the desktop's bus (what a
screen reader reads), and the student's keys and clicks, sent to the X server with xdotool."""

import os
import subprocess
import time

from desktop import JourneyFailed, wait_until


class Screen:
    def __init__(self, desktop):
        self.desktop = desktop
        # The accessibility library reaches the bus named in the environment when it is loaded.
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "HOME", "XDG_RUNTIME_DIR"):
            os.environ[name] = desktop.env[name]
        try:
            import pyatspi  # noqa: F401
        except ImportError as e:
            raise JourneyFailed(f"python3-pyatspi is not installed ({e}): scripts/install-deps installs it")
        import pyatspi
        self.atspi = pyatspi

    # --- finding

    def application(self):
        desk = self.atspi.Registry.getDesktop(0)
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and a.name == "Sarvel":
                return a
        return None

    def _walk(self, node, depth=0):
        if node is None or depth > 60:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            yield from self._walk(child, depth + 1)

    def nodes(self, within=None):
        top = within if within is not None else self.application()
        return list(self._walk(top)) if top is not None else []

    def showing(self, node):
        try:
            return node.getState().contains(self.atspi.STATE_SHOWING)
        except Exception:
            return False

    def find_all(self, role=None, name=None, contains=None, shown=True, within=None):
        found = []
        for n in self.nodes(within):
            try:
                if role is not None and n.getRoleName() != role:
                    continue
                nm = n.name or ""
            except Exception:
                continue
            if name is not None and nm != name:
                continue
            if contains is not None and contains not in nm:
                continue
            if shown and not self.showing(n):
                continue
            found.append(n)
        return found

    def find(self, role=None, name=None, contains=None, shown=True, within=None):
        hits = self.find_all(role, name, contains, shown, within)
        return hits[0] if hits else None

    def wait(self, role=None, name=None, contains=None, timeout=60, what=None, within=None):
        return wait_until(lambda: self.find(role, name, contains, within=within), timeout,
                          what or f"{role or 'anything'} {name or contains!r} on screen", step=0.25)

    def wait_gone(self, role=None, name=None, contains=None, timeout=60, what=None):
        wait_until(lambda: self.find(role, name, contains) is None, timeout,
                   what or f"{role or 'anything'} {name or contains!r} gone from the screen", step=0.25)

    def names(self, role=None):
        return [n.name for n in self.find_all(role) if n.name]

    # --- reading

    def text_of(self, node):
        """The text a field holds; None for a node that holds none (no text interface)."""
        try:
            t = node.queryText()
            return t.getText(0, t.characterCount)
        except Exception:
            return None

    def in_page(self, node):
        """Whether `node` is drawn by a web page (its place on the screen is the page's own)."""
        try:
            p = node.parent
            while p is not None:
                if p.getRoleName() == "document web":
                    return True
                p = p.parent
        except Exception:
            pass
        return False

    def is_checked(self, node):
        try:
            return node.getState().contains(self.atspi.STATE_CHECKED)
        except Exception:
            return False

    def is_enabled(self, node):
        try:
            return node.getState().contains(self.atspi.STATE_ENABLED)
        except Exception:
            return False

    def is_focused(self, node):
        try:
            return node.getState().contains(self.atspi.STATE_FOCUSED)
        except Exception:
            return False

    def centre(self, node):
        try:
            e = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        except Exception:
            return None
        if e.width <= 0 or e.height <= 0:
            return None
        return e.x + e.width // 2, e.y + e.height // 2

    # --- acting, as a student does

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *args], env=self.desktop.env, capture_output=True, text=True, timeout=30)
        if out.returncode != 0:
            raise JourneyFailed(f"xdotool {' '.join(args)}: {out.stderr.strip()}")

    def click(self, node, what=None):
        """A click at the middle of what the tree places on the screen, once it stands still (a
        sheet that slides in moves its controls under the pointer)."""
        wait_until(lambda: self.still(node), 10, f"{what or node.name!r} standing still on the screen")
        point = self.centre(node)
        self.xdotool("mousemove", "--sync", str(point[0]), str(point[1]))
        self.xdotool("click", "1")

    def press(self, role, name, timeout=60, within=None):
        node = self.wait(role, name, timeout=timeout, within=within)
        wait_until(lambda: self.is_enabled(node), timeout, f"{name!r} enabled")
        self.click(node, name)
        return node

    def reveal(self, role, name=None, contains=None, limit=60):
        """Scrolls the page in the middle of the window with the mouse wheel until the control
        shows."""
        node = self.find(role, name, contains)
        if node is not None:
            return node
        window = self.wait("frame", "Sarvel")
        point = wait_until(lambda: self.centre(window), 10, "the window's place on the screen")
        self.xdotool("mousemove", "--sync", str(point[0] + 100), str(point[1]))
        bottom = window.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        bottom = bottom.y + bottom.height
        for _ in range(limit):
            self.xdotool("click", "5")
            node = self.find(role, name, contains)
            if node is not None:
                # The page may still glide; its place is read once it stands.
                wait_until(lambda: self.still(node), 10, f"{name or contains!r} standing still")
                # Shown at the very foot it sits under the fade, where a click is the page's: a
                # few more turns bring it up, as far as the page goes.
                for _ in range(4):
                    if self.centre(node)[1] < bottom - 120:
                        break
                    self.xdotool("click", "5")
                    wait_until(lambda: self.still(node), 10, f"{name or contains!r} standing still")
                return node
        raise JourneyFailed(f"{role} {name or contains!r} never came into view")

    def still(self, node):
        """Whether `node` keeps its place on the screen for a moment."""
        first = self.centre(node)
        time.sleep(0.15)
        return first is not None and first == self.centre(node)

    def activate(self):
        """Gives the application's window the keyboard, as a student's turn to it does."""
        self.xdotool("search", "--sync", "--name", "^Sarvel$", "windowactivate", "--sync")

    def key(self, *keys):
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            # Each key lands before the next is sent: the event loop of the application runs
            # between them as it does between a person's presses.
            time.sleep(0.05)

    def type(self, text):
        self.xdotool("type", "--delay", "25", "--clearmodifiers", text)

    def fill(self, role, name, text):
        """Clicks into a field, selects what it holds and types over it."""
        field = self.wait(role, name)
        self.click(field, name)
        wait_until(lambda: self.is_focused(field), 10, f"{name!r} taking the keyboard")
        self.key("ctrl+a")
        self.type(text)
        return field

    def pixels(self, node):
        """What the screen shows where the tree places `node`, as raw bytes."""
        e = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        out = subprocess.run(["import", "-window", "root", "-crop", f"{e.width}x{e.height}+{e.x}+{e.y}", "rgb:-"],
                             env=self.desktop.env, capture_output=True, timeout=30)
        return out.stdout

    def fill_page(self, field, text, what):
        """Clicks into a field drawn by a web page and types, once the page shows that it took the
        click (its focus ring): keys sent before reach nobody."""
        before = self.pixels(field)
        self.click(field, what)
        wait_until(lambda: self.pixels(field) != before, 20, f"{what} showing that it took the click", step=0.2)
        self.type(text)

    def dump(self):
        lines = []
        for n in self.nodes():
            try:
                if not self.showing(n):
                    continue
                role, name = n.getRoleName(), n.name
            except Exception:
                continue
            if name or role in ("text", "password text", "push button", "check box", "combo box"):
                marks = [m for m, on in (("checked", self.is_checked(n)), ("focused", self.is_focused(n))) if on]
                lines.append(f"[{role}] {name!r}" + (f" ({', '.join(marks)})" if marks else ""))
        return "\n".join(lines)
