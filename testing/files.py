# SPDX-License-Identifier: MIT
"""Putting programs into test folders as an installer does.

A program that has just ended may hold its file busy for a while after its
process has been reaped (its last threads are still being torn down), and
writing over it then fails with ETXTBSY. An installer never writes over a
program: it writes a new file beside it and renames that over the old one,
which also leaves a still-running program its own image. Tests do the same.
"""
import os
import shutil
import tempfile


def install_file(source, target, mode=0o755):
    """Copies source to target through a new file in target's folder that is
    renamed over target; returns target."""
    folder = os.path.dirname(os.path.abspath(target))
    fd, new = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".", dir=folder)
    try:
        with os.fdopen(fd, "wb") as out, open(source, "rb") as data:
            shutil.copyfileobj(data, out)
        os.chmod(new, mode)
        os.replace(new, target)
    except BaseException:
        try:
            os.remove(new)
        except FileNotFoundError:
            pass
        raise
    return target
