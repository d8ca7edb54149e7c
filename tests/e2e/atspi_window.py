#!/usr/bin/python3
"""Drives the window through the accessibility tree, as a screen reader user would: finds the
window and both buttons by role and name, presses Open, names a document in the file dialog,
confirms it, and presses Convert. Runs with Debian's python3 and python3-pyatspi.

Usage: atspi_window.py DOCUMENT
"""
import sys
import time

import pyatspi


def fail(why):
    print(f"FAILED: {why}", file=sys.stderr)
    sys.exit(1)


# Generous: on a busy disk the first file dialog alone can take seconds to come up.
def wait_for(what, find, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes under the query: a window closing, say
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail(f"{what}: not within {seconds} s")


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def application():
    return next((app for app in children(pyatspi.Registry.getDesktop(0))
                 if app is not None and app.name == "quillmark"), None)


def descendant(parent, role, name):
    return pyatspi.findDescendant(parent, lambda n: n.getRole() == role and n.name == name)


def file_dialog(app):
    return next((window for window in children(app)
                 if window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER)), None)


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"the button {button.name!r} offers no Press action, only {names}")
    action.doAction(names.index("Press"))


def main():
    document = sys.argv[1]
    app = wait_for("an application named quillmark", application)
    window = wait_for("its window named Quillmark",
                      lambda: next((w for w in children(app) if w.name == "Quillmark"), None))
    open_button = wait_for("the push button Open",
                           lambda: descendant(window, pyatspi.ROLE_PUSH_BUTTON, "Open"))
    convert_button = wait_for("the push button Convert",
                              lambda: descendant(window, pyatspi.ROLE_PUSH_BUTTON, "Convert"))
    print("-- found the window and both buttons; pressing Open")

    press(open_button)
    dialog = wait_for("the file dialog after pressing Open", lambda: file_dialog(app))
    name_field = wait_for("the dialog's file name field",
                          lambda: descendant(dialog, pyatspi.ROLE_TEXT, "File name:"))
    name_field.queryEditableText().setTextContents(document)
    accept = wait_for("the dialog's Open button",
                      lambda: descendant(dialog, pyatspi.ROLE_PUSH_BUTTON, "Open"))
    print("-- the file dialog opened; naming the document and confirming it")
    press(accept)
    wait_for("the file dialog to close", lambda: file_dialog(app) is None)

    print("-- pressing Convert")
    press(convert_button)


main()
