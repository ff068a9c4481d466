#!/usr/bin/python3
"""Journeys through the built application, as a student and an administrator take them: the real
`sarvel` on a private desktop with a window manager and no desktop environment, its local
backend, the real keyring, driven by keys and clicks, checked by what it shows (its
accessibility tree) and what it writes (files, the keyring, the backend's outbox); its log holds
no QML error or warning outside the list in tests/support/qml-messages.txt.

    journeys.py --app build/src/app/sarvel --backend build/tools/devbackend/sarvel-devbackend NAME

NAME is one of: accounts, google, keys, export, delete, notes, saves. A journey that cannot run here fails
with the reason; it never skips."""

import argparse
import glob
import html.parser
import json
import os
import signal
import sys
import time
import traceback
import uuid
from xml.sax.saxutils import escape
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qml_messages  # noqa: E402
from desktop import Desktop, JourneyFailed, need, wait_until  # noqa: E402
from screen import Screen  # noqa: E402

PASSWORD = "Kettle-Maple-Orbit-42"
REASONS = ("Need a break", "Interrupted", "Lost focus", "Finished early", "Other")


def check(condition, message):
    if not condition:
        raise JourneyFailed(message)


class Student:
    """The steps a student takes, each ending where the screen shows that it was taken."""

    def __init__(self, desktop, screen):
        self.d = desktop
        self.s = screen

    # --- signing in and out

    def sign_in_screen(self, timeout=120):
        button = self.s.wait("push button", "Continue with Google", timeout=timeout, what="the sign-in screen")
        self.past_the_reveal()
        return button

    def past_the_reveal(self):
        """The launch reveal covers the window for its first seconds and takes the first click or
        key, and it is hidden from the accessibility tree: the controls beneath are already listed
        while it covers them. A student who sees it clicks it away; the journey clicks the window's
        empty bottom-right corner, which ends the reveal if it still shows (the next click reaches
        the window) and does nothing once it has gone."""
        s = self.s
        window = s.wait("frame", "Sarvel")
        # A window just shown may still be placed by the window manager: its corner is read once
        # it stands.
        wait_until(lambda: s.still(window), 10, "the window standing still on the screen")
        e = window.queryComponent().getExtents(s.atspi.DESKTOP_COORDS)
        s.xdotool("mousemove", "--sync", str(e.x + e.width - 8), str(e.y + e.height - 8))
        s.xdotool("click", "1")

    def choose_mode(self, mode):
        """The sign-in card's picker ("Sign In", "Create Account") is a web page: reached from the
        address field with Shift+Tab and moved with the arrow keys, as from the keyboard."""
        s = self.s
        choice = s.wait("radio button", mode, what=f"the picker's {mode!r} (its page loaded)")
        if s.is_checked(choice):
            return
        field = s.wait("text", "EMAIL")
        s.click(field, "the address field")
        wait_until(lambda: s.is_focused(field), 10, "the address field taking the keyboard")
        s.key("shift+Tab", "Right" if mode == "Create Account" else "Left")
        wait_until(lambda: s.is_checked(choice), 20, f"{mode!r} chosen")
        s.wait("push button", mode, timeout=20, what=f"the {mode} form")

    def dashboard(self, timeout=120):
        button = self.s.wait("push button", "Start Focus", timeout=timeout, what="the dashboard")
        # After a fresh sign-in the receipt plays over the window and takes the clicks until it ends.
        self.s.wait_gone("push button", contains="Your Sarvel receipt", timeout=timeout,
                         what="the sign-in receipt ending")
        # After a start signed in from the keyring the dashboard is listed while the launch reveal
        # still covers it, and a press on "Start Focus" would only end the reveal.
        self.past_the_reveal()
        return button

    def enter_code(self, email, mails_before):
        code = self.d.code_for(email, after=mails_before)
        s = self.s
        # The slots are a web page (the text the page holds) inside the window's field.
        name = "Six-digit verification code"
        field = wait_until(lambda: next((n for n in s.find_all("text", name) if not s.in_page(n)), None), 60,
                           "the code slots")
        slots = wait_until(lambda: next((n for n in s.find_all("text", name) if s.in_page(n)), None), 60,
                           "the code slots' page loaded")
        s.fill_page(field, code, "the code slots")
        wait_until(lambda: s.text_of(slots) == code or not s.showing(field), 20, "the code in the slots")

    def adult_who_agrees(self):
        """An adult's birth date (a month, and a year a quarter of a century back) and the terms
        agreed to."""
        s = self.s
        s.click(s.wait("combo box", "Birth month"))
        s.key("Down", "Down", "Down", "Return")
        s.click(s.wait("combo box", "Birth year"))
        s.key(*(["Down"] * 25), "Return")
        s.press("check box", "I agree to the Terms of Service and Privacy Policy")

    def sign_up(self, email):
        s = self.s
        self.sign_in_screen()
        self.choose_mode("Create Account")
        s.fill("text", "EMAIL", email)
        s.fill("password text", None, PASSWORD)
        self.adult_who_agrees()
        mails = self.d.mails_to(email)
        s.press("push button", "Create Account")
        self.enter_code(email, mails)
        self.dashboard()

    def sign_in(self, email):
        s = self.s
        self.sign_in_screen()
        self.choose_mode("Sign In")
        s.fill("text", "EMAIL", email)
        s.fill("password text", None, PASSWORD)
        mails = self.d.mails_to(email)
        s.press("push button", "Sign In")
        # A new computer is asked for a mailed code; one it knows goes straight in.
        wait_until(lambda: s.find("text", "Six-digit verification code") or s.find("push button", "Start Focus") or
                   s.find("label", contains="remaining, "), 120, "the code card or the signed-in window")
        if s.find("text", "Six-digit verification code"):
            self.enter_code(email, mails)
        wait_until(lambda: s.find("push button", "Start Focus") or s.find("label", contains="remaining, "), 120,
                   "the signed-in window")
        s.wait_gone("push button", contains="Your Sarvel receipt", timeout=120, what="the sign-in receipt ending")

    def open_settings(self):
        self.s.key("ctrl+4")
        self.s.wait("heading", "Settings", what="the settings page")

    def sign_out(self):
        self.open_settings()
        self.s.press("push button", "Sign Out")
        self.sign_in_screen()

    def sign_out_meets_the_gate(self):
        """Settings › Sign Out during a session in commitment mode: the countdown comes, in the
        sign-out's own words, and the student is still signed in behind it."""
        s = self.s
        self.open_settings()
        s.press("push button", "Sign Out")
        gate = s.wait("dialog", "Sign out mid-session?", timeout=15, what="Sign Out bringing the countdown")
        counting = s.wait("push button", contains="Sign out in ", within=gate, what="the countdown running")
        # While it counts, a press does nothing, and a screen reader hears it as unavailable.
        check(not s.is_enabled(counting), f"the counting {counting.name!r} is announced as available")
        check(s.find("push button", "Continue with Google") is None, "signed out before the countdown ended")
        return gate

    # --- sessions

    def start_session(self, goal, shortest=False):
        """Starts a session for `goal` from the set-up; `shortest`: as short as it goes (5
        minutes, with its check-in halfway)."""
        s = self.s
        s.key("ctrl+1")
        s.press("push button", "Start Focus")
        s.fill("text", "Session goal", goal)
        length = " min session"
        if shortest:
            # A click at the duration slider's left end.
            slider = s.wait("slider", "Session duration in minutes")
            wait_until(lambda: s.still(slider), 10, "the duration slider standing still")
            e = slider.queryComponent().getExtents(s.atspi.DESKTOP_COORDS)
            s.xdotool("mousemove", "--sync", str(e.x + 2), str(e.y + e.height // 2))
            s.xdotool("click", "1")
            length = "Start 5 min session"
        # The app of the line-up only names where the student works; nothing is started for it.
        start = s.wait("push button", contains=length, what=f"the set-up's start button ({length!r})")
        s.click(start, "the start button")
        self.running(goal, timeout=90)

    def running(self, goal, timeout=30):
        """The session `goal` runs: its dial is listed (as it is while paused) and its button
        offers a pause, not a resume."""
        s = self.s
        dial = s.wait("label", contains="remaining, " + goal, timeout=timeout, what=f"the session {goal!r} on screen")
        wait_until(lambda: ((s.find("push button", "Pause") or s.find("push button", "Pause Focus")) and
                            not (s.find("push button", "Resume") or s.find("push button", "Resume Focus"))),
                   timeout, f"the session {goal!r} running, not paused", step=0.25)
        return dial

    def pause(self, reason=1):
        """Pauses through the commitment countdown and picks the reason `reason` places after the
        first ("Interrupted"; 3 is "Finished early", which ends the session)."""
        s = self.s
        button = wait_until(lambda: s.find("push button", "Pause") or s.find("push button", "Pause Focus"), 30,
                            "the pause button")
        s.click(button, "the pause button")
        gate = s.wait("dialog", "Pause this session?", what="the pause countdown")
        s.press("push button", "Pause", timeout=40, within=gate)
        keep = s.wait("push button", "Keep Focusing", what="the pause reasons")
        # The reasons are a web page: reached from "Keep Focusing" with Shift+Tab, where the first
        # reason takes the keyboard; the arrow keys pick.
        reasons = [s.wait("radio button", r, what=f"the reason {r!r} (its page loaded)") for r in REASONS]
        check(keep.queryComponent().grabFocus(), "the pause prompt took no keyboard focus")
        wait_until(lambda: s.is_focused(keep), 10, "Keep Focusing taking the keyboard")
        s.key("shift+Tab")
        # Keys sent before the page has the keyboard reach nobody: each waits for the last to land.
        wait_until(lambda: s.is_focused(reasons[0]), 20, "the first reason taking the keyboard")
        for i in range(1, reason + 1):
            s.key("Right")
            wait_until(lambda: s.is_checked(reasons[i]), 20, f"the reason {REASONS[i]!r} chosen")
        heading = s.wait("heading", "Why are you pausing?")
        # The page shows a reason chosen before Sarvel has heard of it: the prompt's button says
        # that it has, named for what the reason does ("Finish Session" for the one that ends the
        # session) and enabled. The prompt stands over the page: its button is the last of that name.
        label = "Finish Session" if REASONS[reason] == "Finished early" else "Pause"
        confirm = wait_until(lambda: ([b for b in s.find_all("push button", label, within=heading.parent)
                                       if s.is_enabled(b)] or [None])[-1],
                             20, f"the prompt's {label!r} button taking the reason {REASONS[reason]!r}")
        s.click(confirm, confirm.name)
        s.wait_gone("heading", "Why are you pausing?", what="the pause prompt closing")

    def paused(self):
        return wait_until(lambda: self.s.find("push button", "Resume") or self.s.find("push button", "Resume Focus"),
                          30, "the paused session")

    def active_window(self):
        """The window the window manager has given the keyboard (its X id), or ""."""
        return self.d.run(["xdotool", "getactivewindow"], timeout=30).stdout.strip()

    def check_in_gets_the_keys_back(self, goal):
        """Halfway through a short session the check-in comes in a window of its own and takes the
        keyboard. A click on the main window's pause button brings the commitment countdown there,
        which takes the keyboard; Escape withdraws it, and the keyboard is the check-in's again
        with no click: Right moves its answer and Return checks in."""
        s = self.s
        main = self.active_window()
        check(main, "no window had the keyboard as the session started")
        s.wait("push button", "Check In", timeout=240, what="the check-in halfway through the session")
        wait_until(lambda: self.active_window() not in ("", main), 20, "the check-in taking the keyboard")
        check_in = self.active_window()
        slider = s.wait("slider", "How far into your goal")
        button = wait_until(lambda: s.find("push button", "Pause") or s.find("push button", "Pause Focus"), 30,
                            "the pause button")
        s.click(button, "the pause button")
        s.wait("dialog", "Pause this session?", what="the pause countdown")
        wait_until(lambda: self.active_window() == main, 20, "the countdown taking the keyboard to the main window")
        s.key("Escape")
        s.wait_gone("dialog", "Pause this session?", timeout=15, what="Escape withdrawing the countdown")
        wait_until(lambda: self.active_window() == check_in, 20, "the keyboard back on the check-in, with no click")

        def percent():
            words = (slider.description or "").split()
            return int(words[0]) if words and words[0].isdigit() else None
        before = percent()
        check(before is not None, f"the check-in's answer reads {slider.description!r}")
        s.key("Right")
        wait_until(lambda: percent() == min(100, before + 5), 10, "Right moving the check-in's answer")
        s.key("Return")
        s.wait_gone("push button", "Check In", timeout=15, what="Return checking in")
        self.running(goal)

    def page_key_works(self, state):
        """Ctrl+2 opens Notes; Ctrl+5 comes back to the focus page."""
        s = self.s
        s.key("ctrl+2")
        s.wait("push button", "New Note", timeout=15, what=f"Ctrl+2 opening Notes {state}")
        s.key("ctrl+5")
        s.wait_gone("push button", "New Note", timeout=15, what=f"Ctrl+5 leaving Notes {state}")

    def quit_meets_the_gate(self, state):
        """In commitment mode a running session turns Ctrl+Q into the quit countdown."""
        s = self.s
        s.key("ctrl+q")
        gate = s.wait("dialog", contains="Quit", timeout=15, what=f"Ctrl+Q {state} bringing the quit countdown")
        s.press("push button", "Keep focusing", within=gate)
        s.wait_gone("dialog", contains="Quit", timeout=15)
        check(self.d.app.poll() is None, f"Ctrl+Q {state} quit past the commitment gate")

    def quit_with_keys(self, state):
        self.s.key("ctrl+q")
        try:
            status = self.d.app.wait(30)
        except Exception:
            raise JourneyFailed(f"Ctrl+Q {state} did not quit")
        check(status == 0, f"the application ended with status {status} after Ctrl+Q {state}")
        self.d.app = None

    # --- what is on this computer

    def data_files(self):
        home = self.d.home
        return sorted(glob.glob(os.path.join(home, ".local", "share", "SarvelMeboApp", "**", "*"), recursive=True))

    def session_files(self):
        return [f for f in self.data_files() if os.path.basename(f).startswith("session-")]

    def saved_session(self, path):
        with open(path) as f:
            return json.load(f)

    def saved_goal(self, path):
        return self.saved_session(path).get("goal")


# --- the journeys


def journey_accounts(d, s):
    """A running session belongs to its account. In commitment mode (on unless turned off) a
    sign-out meets the countdown, as a quit does: "Keep focusing" keeps the student signed in with the
    session running and the Shield on; confirmed, the session is saved for A and stopped; B
    starts clean; A gets it back at A's next sign-in."""
    st = Student(d, s)
    d.start_app()
    st.sign_up("ann@school.example")
    st.start_session("Read chapter 4")

    gate = st.sign_out_meets_the_gate()
    s.press("push button", "Keep focusing", within=gate)
    s.wait_gone("dialog", "Sign out mid-session?", timeout=15, what="the countdown withdrawn")
    s.wait("heading", "Settings", what="the settings page, still signed in")
    check(s.find("push button", "Continue with Google") is None, "Keep focusing signed out")
    s.key("ctrl+5")
    st.running("Read chapter 4")
    saved = st.session_files()
    check(len(saved) == 1 and st.saved_session(saved[0]).get("shieldOn") is True,
          f"the Shield is not on for the running session: {[st.saved_session(f) for f in saved]}")

    gate = st.sign_out_meets_the_gate()
    s.press("push button", "Sign out", timeout=40, within=gate)
    st.sign_in_screen()
    check(d.app.poll() is None, "confirming the sign-out quit Sarvel")
    saved = st.session_files()
    check(len(saved) == 1 and st.saved_goal(saved[0]) == "Read chapter 4",
          f"the running session was not kept for its account at sign-out: {saved}")

    st.sign_up("ben@school.example")
    check(s.find("label", contains="Session running") is None, "the next account shows the session of the one before")
    s.key("ctrl+5")
    s.wait("heading", "Viror Orurize", timeout=30, what="B's focus page")
    shown = [n.name for n in s.find_all() if n.name and "Read chapter 4" in n.name]
    check(not shown, f"B sees A's goal: {shown}")
    check(s.find("label", contains="remaining, ") is None, "a session runs for B")
    check(len(st.session_files()) == 1, f"B has a saved session: {st.session_files()}")

    st.sign_out()
    st.sign_in("ann@school.example")
    st.running("Read chapter 4", timeout=60)


def journey_keys(d, s):
    """Ctrl+2 and Ctrl+Q keep working as a session starts, pauses, resumes and ends early; Ctrl+Q
    meets the quit rules (the commitment countdown while a session runs); the check-in gets the
    keyboard back when the countdown over it goes."""
    st = Student(d, s)
    d.start_app()
    st.sign_up("cat@school.example")
    st.start_session("Essay plan")
    st.page_key_works("with the session running")
    st.quit_meets_the_gate("with the session running")
    st.pause()
    st.page_key_works("with the session paused")
    s.click(st.paused(), "the resume button")
    st.running("Essay plan")
    st.page_key_works("after the resume")
    st.quit_meets_the_gate("after the resume")
    # Ended early: the pause prompt's "Finished early"; the celebration closed as a student does.
    st.pause(reason=3)
    s.press("push button", "Done", timeout=30)
    s.wait_gone("label", contains="remaining, Essay plan", timeout=30)
    st.page_key_works("after the session ended")
    st.quit_with_keys("after the session ended")

    # Started again: signed in from the keyring. Halfway through the shortest session the
    # check-in comes; the countdown comes over it and goes, and the check-in has the keyboard
    # back. A paused session lets Ctrl+Q quit at once.
    d.start_app()
    st.dashboard()
    st.start_session("Lab report", shortest=True)
    st.check_in_gets_the_keys_back("Lab report")
    st.pause()
    st.paused()
    st.quit_with_keys("with the session paused")


class Form(html.parser.HTMLParser):
    """The first form of a page: its action and its fields."""

    def __init__(self):
        super().__init__()
        self.action = None
        self.fields = {}
        self.names = []
        self._in = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "form" and self.action is None:
            self.action = a.get("action", "")
            self._in = True
        elif tag == "input" and self._in and a.get("name"):
            self.names.append(a["name"])
            self.fields[a["name"]] = a.get("value", "")

    def handle_endtag(self, tag):
        if tag == "form":
            self._in = False


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def browser_post(base, action, fields, referer):
    """A form's POST as a browser sends it from the page: its origin, its referrer."""
    body = urllib.parse.urlencode(fields).encode()
    request = urllib.request.Request(urllib.parse.urljoin(base, action), data=body, method="POST", headers={
        "Origin": base, "Referer": referer, "Content-Type": "application/x-www-form-urlencoded"})
    opener = urllib.request.build_opener(NoRedirect)
    try:
        reply = opener.open(request, timeout=30)
        return reply.status, reply.headers.get("Location"), reply.read().decode("utf-8", "replace"), reply.geturl()
    except urllib.error.HTTPError as e:
        return e.code, e.headers.get("Location"), e.read().decode("utf-8", "replace"), e.geturl()


def journey_google(d, s):
    """"Continue with Google": the address opened in the desktop's browser, the backend's stand-in
    page, and `xdg-open sarvel://…` back into the running application, on a desktop with a window
    manager only."""
    # The desktop's browser: it notes the address it is asked to open; the journey reads the page.
    opened = os.path.join(d.dir, "browser-opened")
    browser = os.path.join(d.dir, "browser")
    with open(browser, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{opened}'\n")
    os.chmod(browser, 0o755)
    apps = os.path.join(d.env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "journey-browser.desktop"), "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName=Browser\nExec={browser} %u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    for scheme in ("http", "https"):
        out = d.run(["xdg-mime", "default", "journey-browser.desktop", "x-scheme-handler/" + scheme], timeout=30)
        check(out.returncode == 0, f"xdg-mime: {out.stderr}")

    d.start_app()
    st = Student(d, s)
    st.sign_in_screen()
    s.press("push button", "Continue with Google")
    # The question before the browser opens.
    s.press("push button", "Continue")
    url = wait_until(lambda: open(opened).read().split() if os.path.exists(opened) else None, 60,
                     "the sign-in page opened in the browser")[-1]
    check(url.startswith(d.backend_url + "/auth/v1/authorize?"), f"the browser was sent to {url}")

    email = "dee@gmail.example"
    with urllib.request.urlopen(url, timeout=30) as reply:
        page = reply.read().decode()
    form = Form()
    form.feed(page)
    check(form.action is not None and "email" in form.fields, "the stand-in's page has no address form")
    form.fields["email"] = email
    status, location, body, _ = browser_post(d.backend_url, form.action, form.fields, url)
    if status == 200:
        # The stand-in asks for the code it mailed to the address, on a page of its own.
        code_form = Form()
        code_form.feed(body)
        check("code" in code_form.fields, f"the stand-in's second page asks for no code: {body[:300]}")
        code_form.fields["code"] = d.code_for(email)
        status, location, body, _ = browser_post(d.backend_url, code_form.action or form.action, code_form.fields,
                                                 urllib.parse.urljoin(d.backend_url, form.action))
    check(status in (302, 303) and location and location.startswith("sarvel://auth-callback?"),
          f"the stand-in did not send the browser back to Sarvel: {status} {location} {body[:300]}")

    # "Open Sarvel": the desktop hands the address to the program registered for sarvel://.
    mails = d.mails_to(email)
    out = d.run(["xdg-open", location], timeout=60)
    check(out.returncode == 0, f"xdg-open {location.split('?')[0]} failed: {out.stderr.strip()}")
    # This computer is new to the account: it asks for the code mailed to it.
    wait_until(lambda: s.find("text", "Six-digit verification code") or s.find("push button", "Start Focus"), 120,
               "the running application taking the callback")
    if s.find("text", "Six-digit verification code"):
        st.enter_code(email, mails)
    # An account Google made has no birth date nor agreement yet: the window asks for them.
    wait_until(lambda: s.find("check box", "I agree to the Terms of Service and Privacy Policy") or
               s.find("push button", "Start Focus"), 120, "the last step of a new account, or the dashboard")
    if s.find("check box", "I agree to the Terms of Service and Privacy Policy"):
        # The window came forward by itself, not by a click: the window manager gives it the
        # keyboard when the student turns to it.
        s.activate()
        st.adult_who_agrees()
        s.press("push button", "Continue")
    st.dashboard(timeout=120)
    items = d.keyring_items(service="com.sarvel.SarvelMeboApp.session")
    check("accessToken" in items and "refreshToken" in items, f"the session is not in the keyring: {items}")


def journey_export(d, s):
    """Settings › Download My Data… saves the account's JSON under the typed name in the documents
    folder; the administrator's accounts CSV the same."""
    admin = "root@school.example"
    st = Student(d, s)
    d.start_app()
    st.sign_up(admin)
    documents = os.path.join(d.home, "Documents")
    check(not os.path.exists(documents), "the fresh home already has a documents folder")

    st.open_settings()
    s.click(s.reveal("push button", "Download My Data…"))
    dialog = s.wait("dialog", "Save", what="the save dialog")
    s.wait("push button", "Save", within=dialog)
    s.fill("text", "Save As", "my sarvel data")
    s.key("Return")
    path = os.path.join(documents, "my sarvel data.json")
    wait_until(lambda: os.path.exists(path), 30, f"{path} written")
    with open(path) as f:
        export = json.load(f)
    check(admin in json.dumps(export), "the export does not hold the account")

    # The console, as the backend's administrator.
    s.press("push button", "Admin", timeout=60)
    s.press("push button", "Admin Settings", timeout=60)
    s.click(s.reveal("push button", "Export accounts…"))
    dialog = s.wait("dialog", "Save", what="the accounts file's save dialog")
    s.fill("text", "Save As", "accounts for review")
    s.key("Return")
    csv = os.path.join(documents, "accounts for review.csv")
    wait_until(lambda: os.path.exists(csv), 30, f"{csv} written")
    with open(csv) as f:
        lines = f.read().split("\n")
    check(lines[0] == "email,sign_in,confirmed,joined,last_seen,days_used,sessions,build,two_factor,admin",
          f"the accounts file starts {lines[0]!r}")
    check(any(line.startswith(f'"{admin}",') for line in lines[1:]), f"the accounts file lacks the account: {lines}")


def journey_delete(d, s):
    """Deleting the account takes its keyring items and its files off this computer."""
    email = "eve@school.example"
    st = Student(d, s)
    d.start_app()
    st.sign_up(email)
    st.start_session("Past papers")
    kept = d.keyring_items(service="com.sarvel.SarvelMeboApp.session")
    check({"accessToken", "refreshToken"} <= set(kept), f"the session is not in the real keyring: {kept}")
    files = st.data_files()
    check(any(os.path.basename(f).startswith("session-") for f in files), f"no file of the account to delete: {files}")
    suffixes = {os.path.basename(f).split("-", 1)[1] for f in files if "-" in os.path.basename(f)}

    st.open_settings()
    s.click(s.reveal("push button", "Delete Account…"))
    s.press("push button", "Delete Account")
    st.sign_in_screen(timeout=120)
    wait_until(lambda: not d.keyring_items(service="com.sarvel.SarvelMeboApp.session"), 30,
               "the session's keyring items removed")
    left = [f for f in st.data_files() if any(os.path.basename(f).endswith(x) for x in suffixes)]
    check(not left, f"files of the deleted account stayed: {left}")


def fill_disk(folder):
    """Takes every free block of the file system that holds `folder`, with a file of its own."""
    path = os.path.join(folder, ".journey-filler")
    with open(path, "ab", buffering=0) as f:
        for size in (1 << 16, 1 << 12, 1):
            block = b"f" * size
            try:
                while True:
                    f.write(block)
            except OSError:
                pass
    return path


def journey_saves(d, s):
    """With the data folder on a full disk, a new note cannot be written: the window says so, a
    Ctrl+Q asks first ("Keep Sarvel Open" keeps it running), the note is written by the retry once
    there is room and the notice goes; the copy in the tray does not rest while a note waits to
    be written, and rests once it is; "Quit Anyway" quits and names in the log what was lost."""
    st = Student(d, s)
    data = os.path.join(d.home, ".local", "share", "SarvelMeboApp")
    d.mount_tmpfs(data, "2m")
    # The copy in the tray rests 3 s after its window closed, when nothing holds it.
    d.env["SARVEL_REST_AFTER"] = "3"
    d.start_app()
    st.sign_up("hal@school.example")
    notice = "Sarvel couldn't save your changes: the disk is full."

    def notes():
        found = glob.glob(os.path.join(data, "notes-*.json"))
        if not found:
            return []
        with open(found[0]) as f:
            return json.load(f)

    def new_note():
        s.key("ctrl+2")
        s.press("push button", "New Note", timeout=15)

    filler = fill_disk(data)
    new_note()
    s.wait(contains=notice, timeout=30, what="the notice of the note that could not be saved")
    check(notes() == [], f"a note was written on a full disk: {notes()}")

    s.key("ctrl+q")
    question = s.wait("dialog", "Sarvel couldn't save your changes.", timeout=30, what="Ctrl+Q asking before it loses the note")
    keep = s.wait("push button", "Keep Sarvel Open", within=question)
    s.wait("push button", "Quit Anyway", within=question)
    d.shot("quit-choice")
    s.click(keep, "Keep Sarvel Open")
    s.wait_gone("push button", "Keep Sarvel Open", timeout=15, what="the question closing")
    check(d.app.poll() is None, "Keep Sarvel Open quit")

    # Room again: the retry (every 30 s) writes the note, and the notice goes.
    os.remove(filler)
    s.wait_gone(contains="Sarvel couldn't save your changes", timeout=60, what="the notice leaving once the note is written")
    check(len(notes()) == 1, f"the note was not written once there was room: {notes()}")

    # The window closed (its close button, 26 and 22 points from its corner) with a note waiting:
    # the copy in the tray does not rest.
    log = d.app_logs[-1]
    filler = fill_disk(data)
    new_note()
    s.wait(contains=notice, timeout=30)
    out = d.run(["xdotool", "search", "--onlyvisible", "--name", "^Sarvel$", "getwindowgeometry", "--shell"], timeout=30)
    where = dict(line.split("=", 1) for line in out.stdout.split() if "=" in line)
    check("X" in where, f"the window was not found: {out.stdout} {out.stderr}")
    s.xdotool("mousemove", "--sync", str(int(where["X"]) + 26), str(int(where["Y"]) + 22))
    s.xdotool("click", "1")
    wait_until(lambda: d.run(["xdotool", "search", "--onlyvisible", "--name", "^Sarvel$"], timeout=30).stdout == "",
               15, "the window closing")
    # Three times the rest's quiet time, for a rest that must not come.
    time.sleep(9)
    with open(log, errors="replace") as f:
        check("TrayRester: resting" not in f.read(), "the copy in the tray rested with a note only its memory held")
    os.remove(filler)

    def rested():
        with open(log, errors="replace") as f:
            return "TrayRester: resting" in f.read()
    wait_until(rested, 60, "the copy in the tray resting once the note was written")
    check(len(notes()) == 2, f"the note was not written before the rest: {notes()}")

    # Opened again from a second start, the fresh image stays signed in.
    d.run_app_copy()
    st.dashboard(timeout=120)
    s.activate()
    filler = fill_disk(data)
    new_note()
    s.wait(contains=notice, timeout=30)
    s.key("ctrl+q")
    s.press("push button", "Quit Anyway", timeout=30)
    try:
        status = d.app.wait(30)
    except Exception:
        raise JourneyFailed("Quit Anyway did not quit")
    check(status == 0, f"the application ended with status {status} after Quit Anyway")
    d.app = None
    with open(log, errors="replace") as f:
        check("SaveNotice: couldn't save " in f.read(), "the quit did not log the note it could not write")
    os.remove(filler)
    check(len(notes()) == 2, f"the notes file changed after Quit Anyway: {notes()}")


def journey_signout(d, s):
    """With the data folder on a full disk, a new note cannot be written, and Settings › Sign Out
    asks first ("Stay Signed In" stays signed in); "Sign Out Anyway" signs out, the note is written
    once there is room though nobody is signed in, and the account finds it at its next sign-in."""
    st = Student(d, s)
    data = os.path.join(d.home, ".local", "share", "SarvelMeboApp")
    d.mount_tmpfs(data, "2m")
    d.start_app()
    email = "ivy@school.example"
    st.sign_up(email)

    def notes():
        found = glob.glob(os.path.join(data, "notes-*.json"))
        if not found:
            return []
        with open(found[0]) as f:
            return json.load(f)

    filler = fill_disk(data)
    s.key("ctrl+2")
    s.press("push button", "New Note", timeout=15)
    s.wait(contains="Sarvel couldn't save your changes: the disk is full.", timeout=30,
           what="the notice of the note that could not be saved")

    st.open_settings()
    s.press("push button", "Sign Out")
    question = s.wait("dialog", "Sarvel couldn't save your changes.", timeout=30,
                      what="Sign Out asking before it leaves the note unwritten")
    stay = s.wait("push button", "Stay Signed In", within=question)
    s.wait("push button", "Sign Out Anyway", within=question)
    d.shot("signout-choice")
    s.click(stay, "Stay Signed In")
    s.wait_gone("push button", "Stay Signed In", timeout=15, what="the question closing")
    check(s.find("push button", "Continue with Google") is None, "Stay Signed In signed out")
    s.wait("heading", "Settings", what="the settings page, still signed in")

    s.press("push button", "Sign Out")
    s.press("push button", "Sign Out Anyway", timeout=30)
    st.sign_in_screen()
    check(notes() == [], f"a note was written on a full disk: {notes()}")

    # Room again: the retry (every 30 s) writes the note of the account that went.
    os.remove(filler)
    wait_until(lambda: len(notes()) == 1, 60, "the note written once there was room, signed out")
    st.sign_in(email)
    s.key("ctrl+2")
    s.wait("push button", "New Note", timeout=15, what="the notes page")
    check(len(notes()) == 1, f"the note was lost at the sign-in: {notes()}")
    s.wait_gone(contains="Sarvel couldn't save your changes", timeout=30, what="no notice once everything is written")


def write_gnote_note(home, title, body, changed, tags=()):
    """A note in Gnote's folder of `home`, written as Gnote writes one."""
    folder = os.path.join(home, ".local", "share", "gnote")
    os.makedirs(folder, exist_ok=True)
    tag_text = "".join(f"<tag>{escape(t)}</tag>" for t in tags)
    with open(os.path.join(folder, f"{uuid.uuid4()}.note"), "w") as f:
        f.write('<?xml version="1.0"?>\n<note version="0.3" xmlns:link="http://beatniksoftware.com/tomboy/link" '
                'xmlns:size="http://beatniksoftware.com/tomboy/size" xmlns="http://beatniksoftware.com/tomboy">'
                f'<title>{escape(title)}</title><text xml:space="preserve"><note-content version="0.1">'
                f'{escape(title + chr(10) + body)}</note-content></text><last-change-date>{changed}</last-change-date>'
                f'<last-metadata-change-date>{changed}</last-metadata-change-date><create-date>{changed}</create-date>'
                '<cursor-position>0</cursor-position><selection-bound-position>-1</selection-bound-position>'
                f'<width>0</width><height>0</height>{"<tags>" + tag_text + "</tags>" if tags else ""}</note>\n')


def gnote_pid(d):
    """The process that holds Gnote's name on the journey's bus, or None."""
    out = d.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.gnome.Gnote"], timeout=30)
    words = out.stdout.split()
    return int(words[-1]) if out.returncode == 0 and words and words[-1].isdigit() else None


def journey_notes(d, s):
    """The student's Gnote notes in the notes column: Gnote connected from the notes page (the
    journey's bus starts it in the journey's home), a note's card shown without Gnote's template,
    and the note opened in Gnote's window."""
    need("gnote")
    write_gnote_note(d.home, "Chemistry flashcards", "Moles and molar mass\nAvogadro's number",
                     "2026-03-02T10:00:00.000000Z")
    write_gnote_note(d.home, "New Note Template", "Describe your new note here.", "2026-03-05T10:00:00.000000Z",
                     tags=("system:template",))
    st = Student(d, s)
    d.start_app()
    st.sign_up("fay@school.example")
    s.key("ctrl+2")
    s.wait("push button", "New Note", timeout=15, what="the notes page")
    # Offered once the sign-in has asked whether Gnote can be read here.
    wait_until(lambda: s.find("push button", "Connect Gnote", shown=False), 60, "the offer to connect Gnote")
    s.click(s.reveal("push button", "Connect Gnote"), "Connect Gnote")
    wait_until(lambda: s.find("push button", "Chemistry flashcards", shown=False), 90, "the card of the Gnote note")
    check(gnote_pid(d) is not None, "Gnote is not running on the journey's bus")
    check(s.find("push button", "New Note Template", shown=False) is None, "Gnote's template is listed as a note")
    check(s.find("push button", "Disconnect", shown=False) is not None, "the section offers no Disconnect once connected")

    def gnote_windows():
        out = d.run(["xdotool", "search", "--onlyvisible", "--class", "^gnote$"], timeout=30)
        return out.stdout.split()
    check(not gnote_windows(), "Gnote showed a window before a note was opened")
    s.click(s.reveal("push button", "Chemistry flashcards"), "the Gnote note's card")
    wait_until(gnote_windows, 30, "Gnote's window showing the note")

    # Gnote was started for this journey: it ends here, by its own process id.
    pid = gnote_pid(d)
    if pid is not None:
        os.kill(pid, signal.SIGTERM)
        wait_until(lambda: not os.path.exists(f"/proc/{pid}"), 20, "Gnote ending")


JOURNEYS = {
    "accounts": (journey_accounts, ()),
    "google": (journey_google, ()),
    "keys": (journey_keys, ()),
    "export": (journey_export, ("root@school.example",)),
    "delete": (journey_delete, ()),
    "notes": (journey_notes, ()),
    "saves": (journey_saves, ()),
    "signout": (journey_signout, ()),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--backend", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the journey's folder")
    parser.add_argument("journey", choices=sorted(JOURNEYS))
    args = parser.parse_args()
    run, admins = JOURNEYS[args.journey]
    desktop = Desktop(os.path.abspath(args.app), os.path.abspath(args.backend), admins)
    screen = None
    failed = True
    try:
        desktop.start()
        screen = Screen(desktop)
        run(desktop, screen)
        # The application's log, to its end, holds no QML error or warning outside the reasoned list.
        desktop.stop_app()
        qml = qml_messages.failing_in_files(desktop.app_logs)
        check(not qml, "the application printed QML errors or warnings:\n" + "\n".join(qml))
        failed = False
        print(f"journey {args.journey}: ok")
    except Exception as e:  # every failure says what it was and what the screen showed
        print(f"journey {args.journey} FAILED: {e}")
        if not isinstance(e, JourneyFailed):
            traceback.print_exc()
        try:
            if screen is not None:
                print("===== what the window showed\n" + screen.dump())
            print("screenshot: " + desktop.shot("failure"))
        except Exception as shot_error:
            print(f"(no picture of the failure: {shot_error})")
        qml = qml_messages.failing_in_files(desktop.app_logs)
        if qml:
            print("===== QML errors and warnings in the application's log\n" + "\n".join(qml))
        desktop.dump_logs()
    finally:
        desktop.stop()
        desktop.cleanup(keep=failed or args.keep)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
