#!/usr/bin/python3
"""Reads and works the controls of a program's windows over AT-SPI, as a screen reader does.

  atspi_page.py names PID                 every accessible name under the program, one a line
  atspi_page.py press PID NAME            the action of the first control named NAME
  atspi_page.py focus PID NAME            gives the first control named NAME the keyboard focus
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


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    wanted = sys.argv[3] if len(sys.argv) > 3 else None
    for application in applications(pid):
        for node in walk(application):
            try:
                name = node.name or ""
            except Exception:
                continue
            if command == "names":
                if name:
                    print(f"{node.getRoleName()}\t{name}")
                continue
            if name != wanted:
                continue
            if command == "press":
                action = node.queryAction()
                action.doAction(0)
                return 0
            if command == "focus":
                node.queryComponent().grabFocus()
                return 0
    if command == "names":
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
