"""The QML errors and warnings in the application's log, judged by the one list the test kit's
message handler reads too (tests/support/qml-messages.txt): a line fails when a "fail:" pattern
finds it and no "allow:" pattern does."""

import os
import re

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support", "qml-messages.txt")


class Rules:
    def __init__(self, fails, allowed):
        self.fails = fails
        self.allowed = allowed  # (pattern, reason) pairs

    def fails_line(self, line):
        return any(p.search(line) for p in self.fails) and not any(p.search(line) for p, _ in self.allowed)


def parse(text):
    """The rules of a list's text; ValueError names the first line that does not read."""
    fails, allowed = [], []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        where = f"line {i + 1}: "
        i += 1
        if not line or line.startswith("#"):
            continue
        key, colon, value = line.partition(":")
        value = value.strip()
        if not colon or not value or key not in ("fail", "allow"):
            raise ValueError(where + f'not "fail: <pattern>" or "allow: <pattern>": {line}')
        try:
            pattern = re.compile(value, re.M)
        except re.error as e:
            raise ValueError(where + f"the pattern does not read: {e}") from None
        if key == "fail":
            fails.append(pattern)
            continue
        why = lines[i].strip() if i < len(lines) else ""
        if not why.startswith("why:") or not why[4:].strip():
            raise ValueError(where + 'an allowed message needs its reason on the next line ("why: ...")')
        allowed.append((pattern, why[4:].strip()))
        i += 1
    if not fails:
        raise ValueError('no "fail:" pattern')
    return Rules(fails, allowed)


def load(path=LIST):
    with open(path, encoding="utf-8") as f:
        return parse(f.read())


def failing_lines(rules, text):
    return [line for line in text.splitlines() if rules.fails_line(line)]


def failing_in_files(paths, rules=None):
    """Each failing line of the logs at `paths`, as "<log name>: <line>"."""
    rules = rules or load()
    out = []
    for path in paths:
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            continue
        out += [f"{os.path.basename(path)}: {line}" for line in failing_lines(rules, text)]
    return out


def main(argv):
    """qml_messages.py LOG...: prints each failing line and exits 1 when there is one."""
    found = failing_in_files(argv[1:])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv))
