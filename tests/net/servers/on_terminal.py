#!/usr/bin/python3
"""Runs a program on a pseudo-terminal, as a user at a terminal would, and
types one line when it asks for it.

    on_terminal.py PROMPT LINE PROGRAM ARGS...

Waits for PROMPT in what the program writes, types LINE and Enter, then
prints everything the terminal showed (program output and echo) until the
program ends, and exits with its code.
"""
import os
import pty
import select
import sys

prompt = sys.argv[1].encode()
line = sys.argv[2].encode()
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[3], sys.argv[3:])

shown = b''
typed = False
while True:
    ready, _, _ = select.select([fd], [], [], 60)
    if not ready:
        os.kill(pid, 9)  # it hangs: the test fails on what was shown
        break
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    shown += data
    if not typed and prompt in shown:
        os.write(fd, line + b'\n')
        typed = True
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(shown)
sys.exit(os.waitstatus_to_exitcode(status))
