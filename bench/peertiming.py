"""Peer timing shared by the side-by-side scripts (compare-texture,
compare-artistic): installing the peer tools, running them on one thread,
timing commands and reading fx_effects_bench's results per megapixel.

A peer's cost is its whole command minus its encode-only (or decode+encode)
command, so that both sides count the operation alone.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

CONVERT = "/usr/bin/convert"
GEGL = "/usr/bin/gegl"
GMIC = "/usr/bin/gmic"

# Debian package per tool, and how a tool is recognised.
PACKAGES = {"im": "imagemagick", "gegl": "gegl", "gmic": "gmic"}

# One thread everywhere.
THREAD_ENV = dict(GEGL_THREADS="1", GEGL_USE_OPENCL="no", OMP_NUM_THREADS="1", MAGICK_THREAD_LIMIT="1",
                  VIPS_CONCURRENCY="1")


def fail(prog, message):
    print(f"{prog}: {message}", file=sys.stderr)
    sys.exit(2)


def _is_real_convert():
    try:
        out = subprocess.run([CONVERT, "-version"], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return False
    return "ImageMagick" in out


def _present(tool):
    if tool == "im":
        return _is_real_convert()
    return os.access(GEGL if tool == "gegl" else GMIC, os.X_OK)


def ensure_peers(prog, tools):
    """Installs the Debian packages of the tools ("im", "gegl", "gmic") that are missing."""
    missing = [PACKAGES[t] for t in tools if not _present(t)]
    if not missing:
        return
    print(f"installing {' '.join(missing)} from Debian ...", flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    for args in (["apt-get", "update", "-qq"], ["apt-get", "install", "-y", "-qq"] + missing):
        if subprocess.call(sudo + args, env=env) != 0:
            fail(prog, f"could not install {' '.join(missing)}")


def peer_env():
    env = dict(os.environ)
    env.update(THREAD_ENV)
    return env


def timed(prog, command, env):
    start = time.perf_counter()
    proc = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        fail(prog, f"{' '.join(command)} exited with {proc.returncode}: {proc.stderr.decode(errors='replace')[-400:]}")
    return elapsed


def median_seconds(prog, command, repetitions, env):
    return statistics.median(timed(prog, command, env) for _ in range(repetitions))


def fx_results(prog, build, cases, repetitions, copy_pattern="^rowaccess/get_put/bgr24", size=None):
    """{case: ms per megapixel (median)} for catalog cases "effect/case", and the
    row-access copy of the same image in ms (or None). size "WxH" runs the
    effects on a test card of that size instead of 4000 x 3000."""
    env = dict(os.environ)
    if size is not None:
        env["FX_BENCH_SIZE"] = size
    bench_dir = os.path.join(build, "bench")
    effects = os.path.join(bench_dir, "fx_effects_bench")
    rows = os.path.join(bench_dir, "fx_rowaccess_bench")
    for p in (effects, rows):
        if not os.access(p, os.X_OK):
            fail(prog, f"{p} not found: configure {build} with -DFX_BENCH=ON and build it")
    with tempfile.TemporaryDirectory() as tmp:
        def run(path, pattern):
            out = os.path.join(tmp, os.path.basename(path) + ".json")
            args = [path, f"--benchmark_filter={pattern}", f"--benchmark_out={out}",
                    "--benchmark_out_format=json", f"--benchmark_repetitions={repetitions}"]
            proc = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
            if proc.returncode != 0:
                fail(prog, f"{path} exited with {proc.returncode}: {proc.stderr[-400:]}")
            with open(out) as f:
                return json.load(f)["benchmarks"]

        def medians(entries):
            picked = {}
            for e in entries:
                run_name = e.get("run_name", e["name"])
                if e.get("threads", 1) != 1:
                    fail(prog, f"{e['name']} ran on {e['threads']} threads")
                if e.get("run_type") == "aggregate" and e.get("aggregate_name") != "median":
                    continue
                picked[run_name] = e
            return picked

        effect = medians(run(effects, "|".join(f"^effects/{c}/" for c in cases)))
        copy = medians(run(rows, copy_pattern))
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    fx = {}
    for c in cases:
        hits = [e for name, e in effect.items() if name.startswith(f"effects/{c}/")]
        if not hits:
            fail(prog, f"no result for effects/{c}")
        fx[c] = hits[0]["ms_per_MP"]
    copies = list(copy.values())
    copy_ms = copies[0]["real_time"] * scale[copies[0].get("time_unit", "ns")] if copies else None
    return fx, copy_ms
