"""What the side-by-side scripts share: the fx benchmark runner, the peer
tools (installed from Debian for these scripts only, never used by the
library), single-threaded wall-clock timing and the per-megapixel
arithmetic.

Peer cost per megapixel = (time of the peer command - time of the same
command without the operation, i.e. decode + encode) / megapixels; fx is
timed by fx_effects_bench (the effect call alone, ms_per_MP)."""

import json
import os
import shutil
import subprocess
import sys
import time

PEER_ENV = {"MAGICK_THREAD_LIMIT": "1", "GEGL_THREADS": "1", "GEGL_USE_OPENCL": "no",
            "OMP_NUM_THREADS": "1", "VIPS_CONCURRENCY": "1"}


def fail(prog, message):
    print(f"{prog}: {message}", file=sys.stderr)
    sys.exit(1)


def apt_install(packages):
    print(f"installing {' '.join(packages)} (apt-get) for the side-by-side ...", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq"] + packages, check=True, env=env)


def find_tools(wanted):
    """Paths of the wanted peers among 'convert', 'gegl', 'gmic'; missing ones are installed."""
    def lookup(name):
        if name == "convert":
            for path in ("/usr/bin/convert-im6.q16", "/usr/bin/convert"):
                if os.access(path, os.X_OK):
                    out = subprocess.run([path, "-version"], capture_output=True, text=True).stdout
                    if "ImageMagick" in out:
                        return path
            return None
        path = f"/usr/bin/{name}"
        return path if os.access(path, os.X_OK) else None

    packages = {"convert": "imagemagick", "gegl": "gegl", "gmic": "gmic"}
    missing = [packages[n] for n in wanted if lookup(n) is None]
    if missing:
        apt_install(missing)
    return {n: lookup(n) for n in wanted}


def ensure_build(build):
    programs = [os.path.join(build, "bench", p) for p in ("fx_effects_bench", "fx_rowaccess_bench")]
    if not all(os.access(p, os.X_OK) for p in programs):
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DFX_BENCH=ON", "-DFX_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build], check=True, stdout=subprocess.DEVNULL)
    return programs


def run_bench(program, pattern, runs, out_dir, size=None):
    """name -> best ms per megapixel (or real time for benchmarks without it)."""
    json_path = os.path.join(out_dir, os.path.basename(program) + ".json")
    env = dict(os.environ)
    if size:
        env["FX_BENCH_SIZE"] = f"{size[0]}x{size[1]}"
    subprocess.run([program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={runs}",
                    f"--benchmark_out={json_path}", "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    with open(json_path) as f:
        entries = json.load(f)["benchmarks"]
    best = {}
    for e in entries:
        if e.get("run_type") != "iteration" or e.get("error_occurred"):
            continue
        if e.get("threads", 1) != 1:
            fail("bench", f"{e['name']} ran on {e['threads']} threads")
        name = e.get("run_name", e["name"]).replace("/real_time", "")
        value = e["ms_per_MP"] if "ms_per_MP" in e else e["real_time"]
        best[name] = min(best.get(name, float("inf")), value)
    return best


def best_wall(command, runs):
    env = dict(os.environ, **PEER_ENV)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def make_source(convert, path, width, height):
    """A colourful, detailed 24-bit picture for the peers to work on."""
    subprocess.run([convert, "-size", f"{width}x{height}", "gradient:red-blue", "(", "-size",
                    f"{width}x{height}", "pattern:checkerboard", ")", "-compose", "multiply", "-composite",
                    "-depth", "8", "-type", "TrueColor", path], check=True)


class Peer:
    """One peer command: tool and its operation; run(source, target) gives argv."""

    def __init__(self, label, tool, op):
        self.label, self.tool, self.op = label, tool, op

    def argv(self, tools, source, target, with_op=True):
        op = self.op if with_op else []
        if self.tool == "convert":
            return [tools["convert"], "-limit", "thread", "1", source] + op + [target]
        if self.tool == "gegl":
            return [tools["gegl"], source, "-o", target, "--"] + (op if with_op else ["gegl:nop"])
        if self.tool == "gmic":
            return [tools["gmic"], "-input", source] + op + ["-output", target]
        raise ValueError(self.tool)


def scratch_dir():
    import tempfile
    return tempfile.mkdtemp(prefix="fx-compare-")


def remove(path):
    shutil.rmtree(path, ignore_errors=True)
