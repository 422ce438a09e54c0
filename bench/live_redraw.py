#!/usr/bin/env python3
"""The time from a frame's arrival to the live view's frame drawn again, on a pseudo-terminal.

    bench/live_redraw.py TOOL FOLDER FRAME ROUNDS

FOLDER holds one series f_NNNNNNN.exr that misses FRAME; the watch draws it live on a
terminal of 50 x 200, and once it has drawn its first frame a new last frame (one past the
series' end) is made: the time until the status line of the next frame counts it is printed,
once for each round, each in a watch of its own. bench/watch calls it.
"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

tool, folder, missing, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
last = max(int(m.group(1)) for m in map(re.compile(r"f_(\d+)\.exr$").match, os.listdir(folder)) if m)


def read_until(fd, pattern, seconds):
    """Reads the terminal until `pattern` shows; answers when and its match, or None."""
    seen = b""
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.01)
        if ready:
            try:
                seen = (seen + os.read(fd, 65536))[-4096:]
            except OSError:
                return None
            found = re.search(pattern, seen)
            if found:
                return time.time(), found
    return None


def counted(number):
    return re.escape(f"{number:,}".encode())


for _ in range(rounds):
    extra = os.path.join(folder, f"f_{last + 1:07d}.exr")
    if os.path.exists(extra):
        os.remove(extra)
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(tool, [tool, "--watch", folder])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
    _, status = read_until(fd, rb"watching 1 folder: ([\d,]+) of ([\d,]+) frames", 60)
    present, spanned = (int(n.replace(b",", b"")) for n in status.groups())
    time.sleep(2)
    start = time.time()
    open(extra, "w").close()
    drawn = read_until(fd, counted(present + 1) + b" of " + counted(spanned + 1), 10)
    print(f"{drawn[0] - start:.3f}" if drawn else "none")
    os.write(fd, b"q")
    read_until(fd, b"never", 2)
    os.waitpid(pid, 0)
    os.remove(extra)
