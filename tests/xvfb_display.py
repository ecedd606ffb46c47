"""An Xvfb display of the tests' own. Xvfb chooses a free display number
itself (-displayfd) and tells it once it accepts clients, so tests that run at
the same time never race for one. -noreset keeps the server as it is when its
last client leaves, so a peer started just then does not meet a reset."""
import os
import subprocess
import tempfile


def start_xvfb(size="800x600x24"):
    """(the Xvfb process, its display name such as ":12")."""
    errors = tempfile.TemporaryFile()
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size,
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=errors)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 32)
        if not chunk:  # Xvfb ended without a display
            break
        number += chunk
    os.close(read)
    if not number.strip():
        proc.kill()
        proc.wait()
        errors.seek(0)
        raise SystemExit("no display could be started: " +
                         errors.read().decode("utf-8", "replace")[-2000:])
    return proc, ":" + number.decode().strip()
