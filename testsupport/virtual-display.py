#!/usr/bin/env python3
"""Runs a command on an X server of its own and returns its exit code.

Xvfb picks a free display itself (-displayfd): it claims the display's abstract socket
atomically, so servers started at the same time never pick the same one (xvfb-run -a looks for
lock files and may). -noreset: a server that resets when its last client leaves drops every
client still setting up its connection, as a program starting while a short-lived xdotool exits.

Usage: testsupport/virtual-display.py COMMAND [ARGUMENT...]
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile

PR_SET_PDEATHSIG = 1


def die_with_parent():
    # The server never outlives this script, even when it is killed (a test timeout).
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    ready, report = os.pipe()
    log = tempfile.TemporaryFile()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(report), "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
        pass_fds=(report,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
        preexec_fn=die_with_parent)
    os.close(report)
    # The number comes once the server accepts connections; the pipe ends empty if it fails.
    with os.fdopen(ready) as numbers:
        number = numbers.readline().strip()
    if not number.isdigit():
        server.kill()
        server.wait()
        log.seek(0)
        print("Xvfb did not start: " + log.read().decode(errors="replace"), file=sys.stderr)
        return 1

    environment = dict(os.environ)
    environment["DISPLAY"] = ":" + number
    environment["CORVANE_VIRTUAL_DISPLAY"] = ":" + number  # tells a test program it is on its own server
    environment.pop("XAUTHORITY", None)  # the server checks no cookies
    command = subprocess.Popen(sys.argv[1:], env=environment)

    def forward(signum, _frame):
        command.send_signal(signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, forward)
    code = command.wait()
    server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main())
