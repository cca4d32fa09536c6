"""What the side-by-side benchmark scripts share: the peers' single-thread
environment, timing a command, the median of repetitions, and test
pictures written as PPM files.

Imported by bench/compare-light (the older compare-* scripts keep their own
copies of these helpers for now).
"""

import os
import statistics
import subprocess
import sys
import time

CONVERT = "/usr/bin/convert"
GEGL = "/usr/bin/gegl"
GMIC = "/usr/bin/gmic"


def fail(prog, message):
    print(f"{prog}: {message}", file=sys.stderr)
    sys.exit(2)


def peer_env():
    """The peers on one thread each."""
    env = dict(os.environ)
    env.update(GEGL_THREADS="1", GEGL_USE_OPENCL="no", OMP_NUM_THREADS="1", MAGICK_THREAD_LIMIT="1",
               VIPS_CONCURRENCY="1")
    return env


def available(path, marker=None):
    if not os.access(path, os.X_OK):
        return False
    if marker is None:
        return True
    try:
        out = subprocess.run([path, "-version"], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return False
    return marker in out


def ensure_debian(prog, packages):
    """Installs the missing Debian packages (name -> present?)."""
    missing = [name for name, present in packages.items() if not present]
    if not missing:
        return
    print(f"installing {' '.join(missing)} from Debian ...", flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    for args in (["apt-get", "update", "-qq"], ["apt-get", "install", "-y", "-qq"] + missing):
        if subprocess.call(sudo + args, env=env) != 0:
            fail(prog, f"could not install {' '.join(missing)}")


def timed(prog, command, env=None):
    """Wall seconds of one run, and its standard error."""
    start = time.perf_counter()
    proc = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        fail(prog, f"{' '.join(command)} exited with {proc.returncode}: "
                   f"{proc.stderr.decode(errors='replace')[-400:]}")
    return elapsed, proc.stderr.decode(errors="replace")


def median(values):
    return statistics.median(values)


def write_ppm(path, width, height):
    """A smooth colour picture with some structure (gradients and a checker
    of 16-pixel squares), 8 bits, so that reliefs and flares have something
    to work on."""
    rows = {}  # (grey of the row, checker phase) -> bytes

    def row(gy, phase):
        key = (gy, phase)
        if key not in rows:
            r = bytearray(3 * width)
            for x in range(width):
                gx = (x * 255) // max(width - 1, 1)
                ripple = ((x // 16 + phase) & 1) * 40
                r[3 * x] = (gx + ripple) & 0xFF
                r[3 * x + 1] = (gy + ripple // 2) & 0xFF
                r[3 * x + 2] = (255 - gx // 2) & 0xFF
            rows[key] = bytes(r)
        return rows[key]

    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for y in range(height):
            f.write(row((y * 255) // max(height - 1, 1), (y // 16) & 1))
