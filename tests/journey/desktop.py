"""A private desktop for the journeys: an X server, a window manager with no desktop environment
(openbox: no GNOME, no KDE), a session bus of its own, an unlocked keyring on it, the local
backend, and the built application started on it as a student starts it. Everything started here
is ended here, by its own process id."""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

PUBLISHABLE_KEY = "sb_publishable_local_devbackend_0000000000"


class JourneyFailed(Exception):
    pass


def need(tool):
    if shutil.which(tool) is None:
        raise JourneyFailed(f"{tool} is not installed: scripts/install-deps installs it")
    return tool


def wait_until(condition, timeout, what, step=0.1):
    """Asks `condition` until it gives something true, at most `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        got = condition()
        if got:
            return got
        if time.monotonic() > deadline:
            raise JourneyFailed(f"timed out after {timeout} s: {what}")
        time.sleep(step)


class Desktop:
    def __init__(self, app, backend, admins=()):
        self.app_path = app
        self.backend_path = backend
        self.admins = list(admins)
        self.dir = tempfile.mkdtemp(prefix="sarvel-journey-")
        self.home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "runtime")
        self.backend_data = os.path.join(self.dir, "backend")
        self.procs = []
        # File systems mounted inside the journey's folder, unmounted once everything has ended.
        self.mounts = []
        self.app = None
        self.app_logs = []
        self.env = {}

    # --- the desktop

    def start(self):
        for tool in ("Xvfb", "openbox", "dbus-daemon", "gnome-keyring-daemon", "xdotool", "xdg-open", "xdg-mime",
                     "secret-tool", "import"):
            need(tool)
        for d in (self.home, self.runtime, self.backend_data):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        os.makedirs(os.path.join(self.home, ".cache"))
        os.makedirs(os.path.join(self.home, ".local", "share", "keyrings"))

        # The X server picks its own free display and says which.
        read_end, write_end = os.pipe()
        xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                            "-noreset"], pass_fds=(write_end,), log="xvfb.log")
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number.isdigit():
            raise JourneyFailed(f"the X server did not start (exit {xvfb.poll()})")
        display = ":" + number

        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "DISPLAY": display,
            # A window manager alone: no desktop environment is named.
            "XDG_SESSION_TYPE": "x11",
        }
        # The bus starts what it activates (the accessibility bus, the keyring's helpers) with its
        # own environment: this desktop's, or they would share sockets under the caller's home.
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                          log=None)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise JourneyFailed("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The keyring, unlocked with an empty password, serving this bus only.
        keyring = self._spawn(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                              stdin=subprocess.PIPE, log="keyring.log")
        keyring.stdin.write(b"\n")
        keyring.stdin.close()
        wait_until(lambda: self.bus_has("org.freedesktop.secrets"), 20, "the keyring on the session bus")
        self._spawn(["openbox"], log="wm.log")

        args = [self.backend_path, "--port", "0", "--data", self.backend_data, "--publishable-key", PUBLISHABLE_KEY,
                "--code-interval", "0"]
        for a in self.admins:
            args += ["--admin", a]
        backend = self._spawn(args, stdout=subprocess.PIPE, log="backend.log")
        port = backend.stdout.readline().decode().strip()
        if not port.isdigit():
            raise JourneyFailed("the local backend did not start")
        self.backend_url = f"http://127.0.0.1:{port}"
        self.env.update({
            "SARVEL_BACKEND_URL": self.backend_url,
            "SARVEL_PUBLISHABLE_KEY": PUBLISHABLE_KEY,
            "SARVEL_PWNED_URL": self.backend_url,
        })
        return self

    def bus_has(self, name):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                             env=self.env, capture_output=True, text=True)
        return "boolean true" in out.stdout

    def _spawn(self, args, log=None, stdout=None, **kw):
        """Starts a process of the desktop; its output goes to `log` in the journey's folder
        (standard output to a pipe instead when `stdout` asks for one)."""
        sink = open(os.path.join(self.dir, log), "ab") if log else subprocess.DEVNULL
        p = subprocess.Popen(args, stdout=stdout if stdout is not None else sink, stderr=sink,
                             env=self.env or None, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def stop(self):
        self.stop_app()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
        for p in reversed(self.procs):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(5)
        for folder in reversed(self.mounts):
            subprocess.run(["umount", "-l", folder], capture_output=True, timeout=30)
        self.mounts = []

    def mount_tmpfs(self, folder, size):
        """A small file system of the journey's own at `folder` (it takes root, as CI runs)."""
        os.makedirs(folder, exist_ok=True)
        out = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0700", "tmpfs", folder],
                             capture_output=True, text=True, timeout=30)
        if out.returncode != 0:
            raise JourneyFailed(f"a tmpfs cannot be mounted at {folder} (it takes root, as CI runs): {out.stderr.strip()}")
        self.mounts.append(folder)

    def cleanup(self, keep):
        if keep:
            print(f"journey files kept in {self.dir}")
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    # --- the application

    def start_app(self, *args):
        """Starts the built application as a student does: from the home folder, nothing but the
        desktop's environment and the backend it is pointed at."""
        log = os.path.join(self.dir, f"app-{len(self.app_logs) + 1}.log")
        self.app_logs.append(log)
        env = dict(self.env)
        env.update({
            # Qt exposes its accessibility tree on the bus only when asked; Orca asks the same way.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            # As root (CI) the web engine's sandbox cannot start: a switch for the tests alone.
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            # The web pages' own controls (the pickers, the code slots) join the tree only when the
            # engine is told to build its accessibility tree from the start.
            "QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility",
        })
        self.app = subprocess.Popen([self.app_path, *args], cwd=self.home, env=env, stdout=open(log, "ab"),
                                    stderr=subprocess.STDOUT, start_new_session=True)
        return self.app

    def run_app_copy(self, *args, timeout=30):
        """A later start of the application (a second copy), to its end."""
        log = os.path.join(self.dir, f"copy-{len(self.app_logs) + 1}.log")
        self.app_logs.append(log)
        env = dict(self.env)
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return subprocess.run([self.app_path, *args], cwd=self.home, env=env, stdout=open(log, "ab"),
                              stderr=subprocess.STDOUT, timeout=timeout).returncode

    def stop_app(self, timeout=20):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait(5)
        self.app = None

    # --- what the desktop holds

    def run(self, args, **kw):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, **kw)

    def code_for(self, email, after=0):
        """The newest code the backend mailed to `email`, past the first `after` mails."""
        path = os.path.join(self.backend_data, "outbox.jsonl")

        def newest():
            try:
                with open(path) as f:
                    mails = [json.loads(line) for line in f if line.strip()]
            except OSError:
                return None
            mine = [m for m in mails if m.get("to") == email][after:]
            return mine[-1].get("code") if mine else None
        return wait_until(newest, 30, f"a code mailed to {email}")

    def mails_to(self, email):
        path = os.path.join(self.backend_data, "outbox.jsonl")
        try:
            with open(path) as f:
                return sum(1 for line in f if line.strip() and json.loads(line).get("to") == email)
        except OSError:
            return 0

    def keyring_items(self, **attributes):
        """The items of the real keyring whose attributes hold these values."""
        args = ["secret-tool", "search", "--all"]
        for k, v in attributes.items():
            args += [k, v]
        out = self.run(args, timeout=30)
        return [m.group(1) for m in re.finditer(r"^attribute\.account = (.*)$", out.stdout + out.stderr, re.M)]

    def shot(self, name):
        path = os.path.join(self.dir, name + ".png")
        self.run(["import", "-window", "root", path], timeout=30)
        return path

    def dump_logs(self):
        for name in sorted(os.listdir(self.dir)):
            if name.endswith(".log"):
                print(f"===== {name}")
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    text = f.read()
                print(text[-6000:])
