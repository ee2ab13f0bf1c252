#!/usr/bin/python3
"""Reads and works the controls of a program's windows over AT-SPI, as a screen reader does.

  atspi_page.py names PID                 every accessible name under the program, one a line
  atspi_page.py press PID NAME [WHAT [WINDOW]]
                                          the action of the first control named NAME (and
                                          described as WHAT, shown in the window named WINDOW)
  atspi_page.py focus PID NAME [WHAT [WINDOW]]
                                          gives the first control named NAME (and described as WHAT,
                                          in the window named WINDOW) the keyboard focus
  atspi_page.py tree PID [WINDOW]         every object shown in the program's windows (or in its
                                          window named WINDOW) with a name or a text: depth, role,
                                          name, description and text, one a line
  atspi_page.py text PID NAME [WHAT [WINDOW]]
                                          the text of the first shown object named NAME (and
                                          described as WHAT, in the window named WINDOW)
Exits 1 when no such control is there (yet).
"""
import sys

import pyatspi


def applications(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is not None and application.get_process_id() == pid:
                yield application
        except Exception:
            continue


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0, shown_only=False, window=None):
    if node is None or depth > 40:
        return
    # What is hidden (a settings page behind the one shown) is left out whole: a tree read over
    # the bus costs a few calls an object.
    if shown_only and depth > 0 and not showing(node):
        return
    if window is not None and depth == 1:
        try:
            if node.name != window:
                return
        except Exception:
            return
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1, shown_only, window)


def description(node):
    try:
        return node.description or ""
    except Exception:
        return ""


def tree_line(node, depth, name):
    text = ""
    try:
        shown = node.queryText()
        text = shown.getText(0, shown.characterCount)
    except Exception:
        pass
    what = description(node)
    if not (name or text or what):
        return None
    flat = lambda value: value.replace("\n", "\\n").replace("\t", " ")
    return f"{depth}\t{node.getRoleName()}\t{flat(name)}\t{flat(what)}\t{flat(text)}"


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    wanted = sys.argv[3] if len(sys.argv) > 3 else None
    described = sys.argv[4] if len(sys.argv) > 4 else None
    for application in applications(pid):
        window = (wanted or None) if command == "tree" else (sys.argv[5] if len(sys.argv) > 5 else None)
        shown_only = command == "tree" or window is not None
        for node, depth in walk(application, 0, shown_only, window):
            try:
                name = node.name or ""
            except Exception:
                continue
            if command == "tree":
                line = tree_line(node, depth, name)
                if line:
                    print(line)
                continue
            if command == "names":
                if name:
                    print(f"{node.getRoleName()}\t{name}")
                continue
            if name != wanted or (described and description(node) != described):
                continue
            if command == "text":
                try:
                    shown = node.queryText()
                    print(shown.getText(0, shown.characterCount))
                except Exception:
                    print("")
                return 0
            if command == "press":
                # A list and a tab may share a name: the first of them that can be pressed.
                try:
                    action = node.queryAction()
                    if action.nActions < 1:
                        continue
                except Exception:
                    continue
                action.doAction(0)
                return 0
            if command == "focus":
                node.queryComponent().grabFocus()
                return 0
    if command in ("names", "tree"):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            try:
                print(f"application\t{application.name}\tpid {application.get_process_id()}")
            except Exception as error:
                print(f"application\t?\t{error}")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
