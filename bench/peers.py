"""What the side-by-side scripts share: the fx benchmark runner, the peer
tools (installed from Debian for these scripts only, never used by the
library), wall-clock timing on one thread or at the peer's own threading,
the per-megapixel arithmetic and the three tables (one core, all cores,
fx's scaling over its worker threads).

Peer cost per megapixel = (time of the peer command - time of the same
command without the operation, i.e. decode + encode) / megapixels; fx is
timed by fx_effects_bench (the effect call alone, ms_per_MP), with
FX_BENCH_WORKERS worker threads. The machine may be shared: every figure is
the best of N runs, and all-core figures are the noisiest."""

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


def cores():
    """Cores this process may run on."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def run_bench(program, pattern, runs, out_dir, size=None, workers=1):
    """name -> best ms per megapixel (or real time for benchmarks without it),
    the library computing rows on `workers` threads."""
    json_path = os.path.join(out_dir, os.path.basename(program) + f".w{workers}.json")
    env = dict(os.environ, FX_BENCH_WORKERS=str(workers))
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


def best_wall(command, runs, threaded=False):
    """Best wall time of the command: on one thread, or (threaded) at the
    tool's own default threading, every single-thread variable unset."""
    env = {k: v for k, v in os.environ.items() if k not in PEER_ENV}
    if not threaded:
        env.update(PEER_ENV)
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

    def argv(self, tools, source, target, with_op=True, threaded=False):
        op = self.op if with_op else []
        if self.tool == "convert":
            limit = [] if threaded else ["-limit", "thread", "1"]
            return [tools["convert"]] + limit + [source] + op + [target]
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


def time_peers(cases, tools, source, target, runs, megapixels, threaded):
    """[(case, peer label, peer ms/MP)] with each tool's decode+encode subtracted."""
    codec, rows = {}, []
    for case, peer_list in cases.items():
        for p in peer_list:
            if p.tool not in codec:
                codec[p.tool] = best_wall(p.argv(tools, source, target, with_op=False, threaded=threaded), runs,
                                          threaded)
            wall = best_wall(p.argv(tools, source, target, threaded=threaded), runs, threaded)
            rows.append((case, p.label, max(wall - codec[p.tool], 1e-9) * 1e3 / megapixels))
    return rows


def print_side_by_side(title, fx, peer_rows, target, fx_label):
    """One table of fx beside every peer; returns the cases that miss
    fx <= target x the best peer."""
    print(f"\n{title}\n")
    print(f"| {'fx case':<24} | {fx_label:>11} | {'peer':<40} | {'peer ms/MP':>10} | {'fx/peer':>7} | target |")
    print(f"|{'-' * 26}|{'-' * 13}|{'-' * 42}|{'-' * 12}|{'-' * 9}|--------|")
    best = {}
    for case, label, peer_ms in peer_rows:
        fx_ms = fx["effects/" + case]
        ratio = fx_ms / peer_ms
        best[case] = min(best.get(case, float("inf")), peer_ms)
        print(f"| {case:<24} | {fx_ms:>11.1f} | {label:<40} | {peer_ms:>10.1f} | {ratio:>7.2f} | "
              f"{'met' if ratio <= target else 'MISSED':<6} |")
    missed = [c for c in best if fx["effects/" + c] / best[c] > target]
    print(f"\nbest peer: {len(best) - len(missed)} met, {len(missed)} missed (fx at most {target} x the best peer)")
    return missed


def scaling_counts():
    """Worker counts of the scaling table: 1, 2, 4, 8 and every core."""
    n = cores()
    return sorted({c for c in (1, 2, 4, 8) if c <= n} | {n})


def print_scaling(cases, by_count, sequential=(), target=0.7):
    """fx ms/MP at each worker count, with the speed-up and its share of
    linear (target: at least `target` of linear up to 8 workers for the
    effects that compute rows on workers)."""
    counts = sorted(by_count)
    print("\nfx ms/MP by worker threads (speed-up over one, share of linear):\n")
    print(f"| {'fx case':<24} | " + " | ".join(f"{c:>2} worker{'s' if c > 1 else ' '}{'':>9}" for c in counts) + " | target |")
    print(f"|{'-' * 26}|" + "|".join("-" * 22 for _ in counts) + "|--------|")
    missed = []
    for case in cases:
        one = by_count[1]["effects/" + case]
        cells, ok = [], True
        for c in counts:
            ms = by_count[c]["effects/" + case]
            speedup = one / ms
            cells.append(f"{ms:>7.2f} {speedup:>5.1f}x {speedup / c:>5.0%}")
            if c <= 8 and speedup / c < target:
                ok = False
        verdict = "seq." if case in sequential else ("met" if ok else "MISSED")
        if case not in sequential and not ok:
            missed.append(case)
        print(f"| {case:<24} | " + " | ".join(cells) + f" | {verdict:<6} |")
    print(f"\nscaling: {len(missed)} of the parallel cases below {target:.0%} of linear up to 8 workers"
          + (f" ({', '.join(missed)})" if missed else ""))
    return missed


def compare(prog, cases, args, width, height, one_core_target=0.5, all_cores_target=0.5, sequential=()):
    """The whole side by side for `cases` (fx case -> [Peer]): fx and every
    peer on one core, fx on every core beside every peer at its default
    threading, and fx's scaling table."""
    effects_bench, _ = ensure_build(args.build)
    wanted = sorted({p.tool for peer_list in cases.values() for p in peer_list} | {"convert"})
    tools = find_tools(wanted)
    out_dir = os.path.join(args.build, "bench-results")
    os.makedirs(out_dir, exist_ok=True)
    megapixels = width * height / 1e6
    pattern = "effects/(" + "|".join(cases) + ")(/real_time)?$"
    print("timing fx at each worker count ...", file=sys.stderr)
    by_count = {c: run_bench(effects_bench, pattern, args.runs, out_dir, workers=c) for c in scaling_counts()}
    for case in cases:
        if "effects/" + case not in by_count[1]:
            fail(prog, f"no fx timing for {case}")
    work = scratch_dir()
    try:
        source, target = os.path.join(work, "in.ppm"), os.path.join(work, "out.ppm")
        make_source(tools["convert"], source, width, height)
        print("timing the peers on one thread ...", file=sys.stderr)
        single = time_peers(cases, tools, source, target, args.runs, megapixels, threaded=False)
        print("timing the peers at their default threading ...", file=sys.stderr)
        threaded = time_peers(cases, tools, source, target, args.runs, megapixels, threaded=True)
    finally:
        remove(work)
    n = cores()
    head = f"{width} x {height} x 24 bits, best of {args.runs} (a shared machine: timings are noisy)"
    missed = print_side_by_side(f"{head}; one core: fx with 1 worker, every peer on one thread", by_count[1],
                                [r for r in single if r[0] in cases and cases[r[0]]], one_core_target, "fx 1 ms/MP")
    missed += print_side_by_side(f"{head}; all cores: fx with {n} workers, every peer at its default threading",
                                 by_count[n], [r for r in threaded if r[0] in cases and cases[r[0]]],
                                 all_cores_target, f"fx {n} ms/MP")
    missed += print_scaling(list(cases), by_count, sequential)
    return by_count, missed
