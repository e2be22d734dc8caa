#!/usr/bin/python3
"""Reads and drives the client through its accessibility tree (AT-SPI).

  screen.py find  ROLE NAME [options]    the control's box: x y w h
  screen.py press ROLE NAME [options]    its action (press, toggle), else a click at its centre
  screen.py focus ROLE NAME [options]    the keyboard focus on it (typing follows with xdotool)
  screen.py read  ROLE NAME [options]    what it shows: its text, else its name
  screen.py wait  ROLE NAME [options]    until it shows (with --text, until its text matches)
  screen.py gone  ROLE NAME [options]    until no such control shows
  screen.py state ROLE NAME STATE [options]  until it has the state (checked, selected, ...;
                                         "!checked" for until it has not)
  screen.py count ROLE NAME [options]    how many such controls show
  screen.py dump FILE                    the window's tree, one control a line
  screen.py text @area.key [--rx]        the catalogue's text in the look's language
                                         (escaped for a "~RE" name with --rx)

ROLE is a short name (button, field, label, check, radio, tab, item, link,
dialog, menuitem, combo, any) or an AT-SPI role name ("push button"). NAME
matches the control's name whole, with spaces folded: "~RE" is a regular
expression searched in it, "@area.key" the catalogue text of that key in
the look's language (ORV_E2E_LANG; a {placeholder} matches any text), "*"
any name.

Options: --in ROLE NAME (only inside such a control), --nth N (the Nth match
in reading order, from 1), --text PATTERN (the control's text or name
matches, same forms as NAME), --timeout S (10 unless given).

The client is the application whose process is ORV_E2E_PID. Only controls
that show on the screen count. A wait that runs out prints what it waited
for and exits with 3, so the caller names the part and look and keeps the
tree beside the shots.
"""
import json
import os
import re
import subprocess
import sys
import time

import pyatspi

ROLES = {
    "button": {"push button", "toggle button"},
    "field": {"entry", "text", "password text", "spin button"},
    "label": {"label", "static"},
    "check": {"check box"},
    "radio": {"radio button"},
    "tab": {"page tab"},
    "item": {"list item", "table cell", "tree item"},
    "link": {"link"},
    "dialog": {"dialog", "alert"},
    "menuitem": {"menu item", "check menu item", "radio menu item"},
    "combo": {"combo box"},
}

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


BIDI_MARKS = dict.fromkeys(map(ord, "\u200e\u200f\u061c\u2066\u2067\u2068\u2069"))


def fold(s):
    """Spaces folded, and the direction marks a mixed text carries dropped."""
    return " ".join((s or "").translate(BIDI_MARKS).split())


def catalogue_text(ref):
    area, _, key = ref.partition(".")
    lang = os.environ.get("ORV_E2E_LANG", "en")
    with open(os.path.join(ROOT, "l10n", area + ".json"), encoding="utf-8") as f:
        for m in json.load(f)["messages"]:
            if m["key"] == key:
                return m[lang]
    raise SystemExit(f"screen: no key {ref} in l10n/{area}.json")


class Matcher:
    def __init__(self, spec):
        self.spec = spec
        if spec == "*":
            self.test = lambda s: True
        elif spec.startswith("~"):
            rx = re.compile(spec[1:])
            self.test = lambda s: rx.search(fold(s)) is not None
        elif spec.startswith("@"):
            text = fold(catalogue_text(spec[1:]))
            parts = re.split(r"\{[^}]*\}", text)
            if len(parts) == 1:
                self.test = lambda s: fold(s) == text
            else:
                rx = re.compile("^" + ".*".join(re.escape(p) for p in parts) + "$")
                self.test = lambda s: rx.search(fold(s)) is not None
            self.spec = f"{spec} ({text})"
        else:
            text = fold(spec)
            self.test = lambda s: fold(s) == text


def role_matcher(role):
    if role == "any":
        return lambda r: True
    names = ROLES.get(role, {role})
    return lambda r: r in names


def client_app():
    pid = int(os.environ["ORV_E2E_PID"])
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def showing(acc):
    try:
        st = acc.getState()
        return st.contains(pyatspi.STATE_SHOWING) and st.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def children(acc):
    try:
        n = acc.childCount
    except Exception:
        return []
    out = []
    for i in range(n):
        try:
            c = acc.getChildAtIndex(i)
        except Exception:
            continue
        if c is not None:
            out.append(c)
    return out


def walk(acc):
    """The showing controls under acc, in reading order (depth first)."""
    for c in children(acc):
        if not showing(c):
            continue
        yield c
        yield from walk(c)


def text_of(acc):
    try:
        t = acc.queryText()
        s = t.getText(0, -1)
        if s:
            return s
    except Exception:
        pass
    try:
        v = acc.queryValue()
        return str(v.currentValue)
    except Exception:
        pass
    return acc.name or ""


def box(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def describe(role, name, opts):
    s = f'{role} "{name.spec}"'
    if opts.get("in"):
        s += f' in {opts["in"][0]} "{opts["in"][1].spec}"'
    if opts.get("nth"):
        s += f' (number {opts["nth"]})'
    if opts.get("text"):
        s += f' showing "{opts["text"].spec}"'
    return s


def matches(app, role, name, opts):
    rtest = role_matcher(role)
    scopes = [app]
    if opts.get("in"):
        srole, sname = opts["in"]
        stest = role_matcher(srole)
        scopes = [a for a in walk(app) if stest(a.getRoleName()) and sname.test(a.name)]
    found = []
    for scope in scopes:
        for a in walk(scope):
            try:
                if not rtest(a.getRoleName()) or not name.test(a.name):
                    continue
                if opts.get("text") and not opts["text"].test(text_of(a)):
                    continue
            except Exception:
                continue
            found.append(a)
    if opts.get("nth"):
        n = opts["nth"]
        return found[n - 1:n]
    return found


def until(timeout, probe):
    deadline = time.monotonic() + timeout
    while True:
        app = client_app()
        if app is not None:
            try:
                got = probe(app)
            except Exception:
                got = None
            if got:
                return got
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.1)


def dump(path):
    app = client_app()
    with open(path, "w", encoding="utf-8") as f:
        if app is None:
            f.write("(the client is not on the accessibility bus)\n")
            return

        def out(acc, depth):
            for c in children(acc):
                try:
                    st = c.getState()
                    states = [pyatspi.stateToString(s) for s in st.getStates()]
                    if "showing" not in states:
                        continue
                    keep = [s for s in states if s in ("focused", "checked", "selected", "pressed", "sensitive",
                                                        "editable", "expanded", "collapsed")]
                    if "sensitive" not in states:
                        keep.append("disabled")
                    else:
                        keep.remove("sensitive")
                    x, y, w, h = box(c)
                    text = text_of(c)
                    shown = f" text={text!r}" if text and text != c.name else ""
                    f.write(f'{"  " * depth}{c.getRoleName()} {c.name!r}{shown} [{",".join(keep)}] '
                            f"({x},{y} {w}x{h})\n")
                except Exception as e:
                    f.write(f'{"  " * depth}(unreadable: {e})\n')
                    continue
                out(c, depth + 1)

        out(app, 0)


def click_centre(acc):
    x, y, w, h = box(acc)
    fx, fy, fw, fh = box(client_app().getChildAtIndex(0))
    if not (fx <= x + w // 2 < fx + fw and fy <= y + h // 2 < fy + fh):
        raise SystemExit(f"{acc.getRoleName()} \"{acc.name}\" is out of the window's view at {x},{y}")
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)


def press(acc):
    try:
        act = acc.queryAction()
        names = [act.getName(i).lower() for i in range(act.nActions)]
        for want in ("press", "toggle", "click", "activate", "jump"):
            if want in names:
                act.doAction(names.index(want))
                return
    except NotImplementedError:
        pass
    except Exception:
        pass
    click_centre(acc)


def main(argv):
    if len(argv) >= 1 and argv[0] == "dump":
        dump(argv[1])
        return 0
    if len(argv) in (2, 3) and argv[0] == "text" and argv[1].startswith("@"):
        text = fold(catalogue_text(argv[1][1:]))
        print(re.escape(text) if argv[2:] == ["--rx"] else text)
        return 0
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    cmd, role, name = argv[0], argv[1], Matcher(argv[2])
    rest = argv[3:]
    want_state = None
    if cmd == "state":
        want_state, rest = rest[0], rest[1:]
    opts = {"timeout": 10.0}
    i = 0
    while i < len(rest):
        o = rest[i]
        if o == "--in":
            opts["in"] = (rest[i + 1], Matcher(rest[i + 2]))
            i += 3
        elif o == "--nth":
            opts["nth"] = int(rest[i + 1])
            i += 2
        elif o == "--text":
            opts["text"] = Matcher(rest[i + 1])
            i += 2
        elif o == "--timeout":
            opts["timeout"] = float(rest[i + 1])
            i += 2
        else:
            print(f"screen: unknown option {o}", file=sys.stderr)
            return 2
    what = describe(role, name, opts)
    timeout = opts["timeout"]

    if cmd == "gone":
        if until(timeout, lambda app: not matches(app, role, name, opts) or ["gone"]):
            return 0
        print(f"still shows {what} after {timeout:g} s")
        return 3
    if cmd == "count":
        app = client_app()
        print(len(matches(app, role, name, opts)) if app is not None else 0)
        return 0
    if cmd == "state":
        negate = want_state.startswith("!")
        sname = want_state.lstrip("!")
        state = pyatspi.stateFromString if False else None
        code = getattr(pyatspi, "STATE_" + sname.upper().replace(" ", "_"))

        def has(app):
            found = matches(app, role, name, opts)
            return found and (found[0].getState().contains(code) != negate)

        if until(timeout, has):
            return 0
        print(f"{what} is {'still' if negate else 'not'} {sname} after {timeout:g} s")
        return 3

    found = until(timeout, lambda app: matches(app, role, name, opts))
    if not found:
        print(f"no {what} after {timeout:g} s")
        return 3
    acc = found[0]
    if cmd in ("find", "wait"):
        if cmd == "find":
            print(*box(acc))
        return 0
    if cmd == "press":
        press(acc)
        return 0
    if cmd == "focus":
        try:
            if acc.queryComponent().grabFocus():
                return 0
        except Exception:
            pass
        click_centre(acc)
        return 0
    if cmd == "read":
        print(text_of(acc))
        return 0
    print(f"screen: unknown command {cmd}", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
