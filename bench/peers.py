"""What every side-by-side script (bench/compare-*) shares: its options, the
fx runners, the peer tools (installed from Debian for these scripts only,
never used by the library), wall-clock timing on one thread or at the peer's
own threading, the per-megapixel arithmetic and the three tables.

  one core   fx with one worker beside every peer on one thread; target fx
             at most half the best peer;
  all cores  fx with a worker per core beside every peer at its default
             threading (the single-thread variables unset); target fx at
             least twice as fast as the fastest peer;
  scaling    fx at 1, 2, 4, 8 and all workers; target at least 0.7 of
             linear up to 8 for the effects that compute rows on workers,
             the others marked sequential.

Peer cost per megapixel = (time of the peer command - time of its codec
command, the same tool reading and writing the same files without the
operation) / megapixels. fx is timed by fx_effects_bench (a catalog case on
the test card, the effect call alone, FX_BENCH_WORKERS workers) or by the fx
command line's --time (--threads workers). Every figure is the best of N
runs: the machine may be shared, and the all-core figures are the noisiest.

The picture is 4000 x 3000 x 24 bits, FX_BENCH_SIZE=WxH (or --quick) makes
it another. With FX_BENCH_JSON=PATH set, the tables are also written to PATH
as JSON (bench/compare-all gathers them)."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PEER_ENV = {"MAGICK_THREAD_LIMIT": "1", "GEGL_THREADS": "1", "GEGL_USE_OPENCL": "no",
            "OMP_NUM_THREADS": "1", "VIPS_CONCURRENCY": "1"}
FULL_SIZE = (4000, 3000)
QUICK_SIZE = (400, 300)
ONE_CORE_TARGET = 0.5
ALL_CORES_TARGET = 0.5
SCALING_TARGET = 0.7
# fx_rowaccess_bench copies a picture of this size, whatever FX_BENCH_SIZE says.
ROWACCESS_MP = 4000 * 3000 / 1e6

# tool -> (paths to try, Debian package, text its -version must print)
TOOLS = {
    "convert": (["/usr/bin/convert-im6.q16", "/usr/bin/convert"], "imagemagick", "ImageMagick"),
    "composite": (["/usr/bin/composite-im6.q16", "/usr/bin/composite"], "imagemagick", "ImageMagick"),
    "gegl": (["/usr/bin/gegl"], "gegl", None),
    "gmic": (["/usr/bin/gmic"], "gmic", None),
    "vips": (["/usr/bin/vips"], "libvips-tools", None),
}
MS_PER_UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# In a command template: ImageMagick's one-thread limit, dropped at the
# tool's default threading.
LIMIT = "{limit}"
PLACEHOLDER = re.compile(r"\{(\w+)\}")


def fail(prog, message):
    print(f"{prog}: {message}", file=sys.stderr)
    sys.exit(2)


# ---------------------------------------------------------------- options

def options(prog, doc, default_build="build/bench", extra=None):
    """The options every script takes: [BUILD_DIR] --runs N --strict --quick
    --dry-run (and the script's own, added by `extra(parser)`)."""
    parser = argparse.ArgumentParser(prog=prog, description=doc, epilog=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=default_build, metavar="BUILD_DIR",
                        help=f"a build with -DFX_BENCH=ON (default {default_build}; configured and built "
                             "when its programs are missing)")
    parser.add_argument("--runs", "--repetitions", dest="runs", type=int, default=None, metavar="N",
                        help="timed runs of every command and benchmark; the best counts (default 3)")
    parser.add_argument("--strict", action="store_true", help="exit 1 when a target is missed")
    parser.add_argument("--quick", action="store_true",
                        help=f"a {QUICK_SIZE[0]} x {QUICK_SIZE[1]} picture and one run, for a smoke test")
    parser.add_argument("--dry-run", action="store_true",
                        help="print the cases and peer commands, time nothing")
    if extra:
        extra(parser)
    opts = parser.parse_args()
    if opts.runs is None:
        opts.runs = 1 if opts.quick else 3
    if opts.runs < 1:
        fail(prog, "--runs must be at least 1")
    opts.size = picture_size(prog, opts.quick)
    return opts


def picture_size(prog, quick):
    text = os.environ.get("FX_BENCH_SIZE")
    if not text:
        return QUICK_SIZE if quick else FULL_SIZE
    m = re.fullmatch(r"(\d+)x(\d+)", text)
    if not m or int(m[1]) < 1 or int(m[2]) < 1:
        fail(prog, f"FX_BENCH_SIZE: expected WxH, got '{text}'")
    return int(m[1]), int(m[2])


def by_size_sizes(quick):
    """The sizes of the by-size tables: about 1, 4 and 16 MP (a quarter of
    each side for --quick)."""
    sides = [(1000, 1000), (2000, 2000), (4000, 4000)]
    return [(w // 4, h // 4) for w, h in sides] if quick else sides


# ---------------------------------------------------------------- the machine

def cores():
    """Cores this process may run on."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def scaling_counts():
    """Worker counts of the scaling table: 1, 2, 4, 8 and every core."""
    n = cores()
    return sorted({c for c in (1, 2, 4, 8) if c <= n} | {n})


def apt_install(packages):
    print(f"installing {' '.join(packages)} (apt-get) for the side-by-side ...", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq"] + packages, check=True, env=env)


def lookup_tool(name):
    paths, _, marker = TOOLS[name]
    for path in paths:
        if not os.access(path, os.X_OK):
            continue
        if marker is None:
            return path
        try:
            out = subprocess.run([path, "-version"], capture_output=True, text=True, timeout=30).stdout
        except (OSError, subprocess.SubprocessError):
            continue
        if marker in out:
            return path
    return None


def find_tools(wanted, install=True):
    """name -> path of the wanted peer tools; missing ones are installed."""
    missing = sorted({TOOLS[n][1] for n in wanted if lookup_tool(n) is None})
    if missing and install:
        apt_install(missing)
    return {n: lookup_tool(n) or n for n in wanted}


PROGRAMS = ("bench/fx_effects_bench", "bench/fx_rowaccess_bench", "bench/fx_tiles_bench", "fx")


def ensure_build(build):
    """Configures and builds `build` when one of its programs is missing."""
    if not all(os.access(os.path.join(build, p), os.X_OK) for p in PROGRAMS):
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DFX_BENCH=ON", "-DFX_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        jobs = os.environ.get("JOBS", "6")
        subprocess.run(["cmake", "--build", build, "-j", jobs], check=True, stdout=subprocess.DEVNULL)


# ---------------------------------------------------------------- fx runners

def run_bench(program, pattern, runs, out_dir, size=None, workers=1):
    """name -> best ms per megapixel (or real time in ms for benchmarks
    without it), the library computing rows on `workers`
    threads."""
    # One file a process: scripts may run side by side on one build.
    json_path = os.path.join(out_dir, os.path.basename(program) + f".w{workers}.{os.getpid()}.json")
    env = dict(os.environ, FX_BENCH_WORKERS=str(workers))
    if size:
        env["FX_BENCH_SIZE"] = f"{size[0]}x{size[1]}"
    done = subprocess.run([program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={runs}",
                           f"--benchmark_out={json_path}", "--benchmark_out_format=json"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    if done.returncode != 0:
        fail("bench", f"{program} exited with {done.returncode}: {done.stderr[-400:]}")
    with open(json_path) as f:
        entries = json.load(f)["benchmarks"]
    os.remove(json_path)
    best = {}
    for e in entries:
        if e.get("run_type") != "iteration" or e.get("error_occurred"):
            continue
        if e.get("threads", 1) != 1:
            fail("bench", f"{e['name']} ran on {e['threads']} threads")
        name = e.get("run_name", e["name"]).replace("/real_time", "")
        value = e["ms_per_MP"] if "ms_per_MP" in e else e["real_time"] * MS_PER_UNIT[e.get("time_unit", "ns")]
        best[name] = min(best.get(name, float("inf")), value)
    return best


def fx_cli_ms(fx, args, source, target, runs, workers=1):
    """Best milliseconds of the effect call as `fx --time` reports it."""
    best = float("inf")
    command = [fx, "--time", "--threads", str(workers), "--seed", "1", "--clock", "1", "--no-progress"]
    for _ in range(runs):
        done = subprocess.run(command + args + [source, target], capture_output=True, text=True)
        m = re.search(r"([0-9.]+) ms", done.stdout + done.stderr)
        if done.returncode != 0 or not m:
            fail("fx", f"fx {' '.join(args)} gave no time: {(done.stdout + done.stderr)[-300:]}")
        best = min(best, float(m[1]))
    return best


def copy_per_mp(ctx):
    """The row-access copy of the 24-bit test card (get + put), ms/MP."""
    copy = run_bench(ctx.program("bench/fx_rowaccess_bench"), "rowaccess/get_put/bgr24", ctx.runs, ctx.out_dir)
    return copy["rowaccess/get_put/bgr24"] / ROWACCESS_MP


# ---------------------------------------------------------------- peers

class Peer:
    """One peer command and its codec twin, as templates: {name} stands for
    a tool's path or a file of the run ({in}, {out}, ...), LIMIT for
    ImageMagick's thread limit. `size` is the picture it works on when not
    the run's own (a slow peer timed on a smaller one)."""

    def __init__(self, label, argv, base, size=None):
        self.label, self.argv, self.base, self.size = label, list(argv), list(base), size

    def tools(self):
        return {m for t in self.argv + self.base for m in PLACEHOLDER.findall(t) if m in TOOLS}

    def names(self):
        return {m for t in self.argv + self.base for m in PLACEHOLDER.findall(t)}


def peer_label(p):
    return p.label + (f" [{p.size[0]} x {p.size[1]}]" if p.size else "")


def convert(label, ops, source="{in}", out="{out}", base_ops=(), size=None):
    """convert SOURCE OPS OUT; the codec twin without OPS (with base_ops)."""
    return Peer(label, ["{convert}", LIMIT, source] + list(ops) + [out],
                ["{convert}", LIMIT, source] + list(base_ops) + [out], size)


def gegl(label, ops, source="{in}", out="{out}"):
    return Peer(label, ["{gegl}", "-i", source, "-o", out, "--"] + list(ops),
                ["{gegl}", "-i", source, "-o", out, "--", "gegl:nop"])


def gegl_render(label, ops, base_ops):
    """A GEGL graph with no input picture, beside one that renders a flat picture."""
    return Peer(label, ["{gegl}", "-o", "{out}", "--"] + list(ops), ["{gegl}", "-o", "{out}", "--"] + list(base_ops))


def gmic(label, ops):
    return Peer(label, ["{gmic}", "-v", "-99", "-input", "{in}"] + list(ops) + ["-output", "{out}"],
                ["{gmic}", "-v", "-99", "-input", "{in}", "-output", "{out}"])


def vips(label, op, *args, source="{v}", out="{outv}"):
    return Peer(label, ["{vips}", op, source, out] + list(args), ["{vips}", "copy", source, out])


def expand(template, tools, files, threaded):
    argv = []
    for token in template:
        if token == LIMIT:
            argv += [] if threaded else ["-limit", "thread", "1"]
            continue
        argv.append(PLACEHOLDER.sub(lambda m: tools.get(m[1]) or files.get(m[1]) or m[0], token))
    return argv


def best_wall(command, runs, threaded=False):
    """Best wall seconds of the command (None when it fails): on one thread,
    or (threaded) at the tool's own default threading, every single-thread
    variable unset."""
    env = {k: v for k, v in os.environ.items() if k not in PEER_ENV}
    if not threaded:
        env.update(PEER_ENV)
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            return None
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def time_peers(ctx, threaded):
    """[(case, peer, ms/MP or a reason)]: each peer minus its codec twin; a
    peer that fails or costs no more than its codec has no figure."""
    codec, rows = {}, []
    for case in ctx.cases:
        for p in case.peers:
            base = tuple(expand(p.base, ctx.tools, ctx.files, threaded))
            if base not in codec:
                codec[base] = best_wall(list(base), ctx.runs, threaded)
            wall = best_wall(expand(p.argv, ctx.tools, ctx.files, threaded), ctx.runs, threaded)
            w, h = p.size or ctx.size
            if wall is None or codec[base] is None:
                rows.append((case, p, "failed"))
            elif wall <= codec[base]:
                rows.append((case, p, "<= codec"))
            else:
                rows.append((case, p, (wall - codec[base]) * 1e3 / (w * h / 1e6)))
    return rows


# ---------------------------------------------------------------- pictures

def card(tools, path, w, h):
    """A colourful, detailed 24-bit picture: a colour ramp times a checker."""
    subprocess.run([tools["convert"], "-size", f"{w}x{h}", "gradient:red-blue", "(", "-size", f"{w}x{h}",
                    "pattern:checkerboard", ")", "-compose", "multiply", "-composite", "-depth", "8",
                    "-type", "TrueColor", path], check=True)


def plasma(tools, path, w, h):
    """A seeded fractal plasma, 24 bits: smooth and busy at once."""
    subprocess.run([tools["convert"], "-size", f"{w}x{h}", "-seed", "1", "plasma:fractal", "-depth", "8",
                    "-type", "TrueColor", path], check=True, env=dict(os.environ, **PEER_ENV))


def make_files(ctx, picture):
    """The run's files: the picture as PPM ({in}), PNG ({png}) and libvips'
    format ({v}) when a peer reads them, and the outputs."""
    work = ctx.work
    files = {"in": os.path.join(work, "in.ppm"), "out": os.path.join(work, "out.ppm"),
             "png": os.path.join(work, "in.png"), "outpng": os.path.join(work, "out.png"),
             "v": os.path.join(work, "in.v"), "outv": os.path.join(work, "out.v"),
             "mid": os.path.join(work, "mid.v")}
    picture(ctx.tools, files["in"], *ctx.size)
    used = {n for case in ctx.cases for p in case.peers for n in p.names()}
    if "png" in used:
        subprocess.run([ctx.tools["convert"], files["in"], files["png"]], check=True)
    if "v" in used:
        subprocess.run([ctx.tools["vips"], "copy", files["in"], files["v"]], check=True)
    return files


# ---------------------------------------------------------------- cases and the run

class Case:
    """One fx case and its peers. `name` is a catalog case timed by
    fx_effects_bench, unless `cli(w, h)` gives fx command-line arguments.
    `held` False: the peers do only the nearest job there is, ratios shown
    and not held to the target. `sequential`: the effect runs on the calling
    thread alone."""

    def __init__(self, name, peers=(), cli=None, held=True, sequential=False, target=ONE_CORE_TARGET):
        self.name, self.peers, self.cli = name, list(peers), cli
        self.held, self.sequential, self.target = held, sequential, target


class Run:
    """A script's run: its cases, fx's timings at every worker count, the
    peers' rows and the misses."""

    def __init__(self, prog, opts, cases):
        self.prog, self.opts, self.cases = prog, opts, cases
        self.runs, self.size, self.build = opts.runs, opts.size, opts.build
        self.width = max([30] + [len(c.name) for c in cases])
        self.peer_width = max([44] + [len(peer_label(p)) for c in cases for p in c.peers])
        self.missed, self.tables, self.work, self.files = [], {}, None, {}
        self.out_dir = os.path.join(self.build, "bench-results")

    def program(self, name):
        return os.path.join(self.build, name)

    def miss(self, what):
        if what not in self.missed:
            self.missed.append(what)

    # fx -------------------------------------------------------------------
    def time_fx(self, cases, workers, size=None, picture=None):
        """case name -> fx ms/MP with `workers` workers."""
        size = size or self.size
        bench = [c.name for c in cases if not c.cli]
        result = {}
        if bench:
            pattern = "effects/(" + "|".join(bench) + ")(/real_time)?$"
            got = run_bench(self.program("bench/fx_effects_bench"), pattern, self.runs, self.out_dir, size, workers)
            for n in bench:
                if "effects/" + n not in got:
                    fail(self.prog, f"no fx timing for {n}")
                result[n] = got["effects/" + n]
        for c in cases:
            if c.cli:
                ms = fx_cli_ms(self.program("fx"), c.cli(*size), picture or self.files["in"], self.files["out"],
                               self.runs, workers)
                result[c.name] = ms / (size[0] * size[1] / 1e6)
        return result

    def sized_picture(self, size):
        """The run's picture resized, for the fx command line."""
        if size == self.size:
            return self.files["in"]
        path = os.path.join(self.work, f"in-{size[0]}x{size[1]}.ppm")
        if not os.path.exists(path):
            subprocess.run([self.tools["convert"], self.files["in"], "-resize", f"{size[0]}x{size[1]}!", path],
                           check=True)
        return path

    # the run -----------------------------------------------------------------
    def dry_run(self):
        tools = {n: n for n in TOOLS}
        files = {n: f"{n.upper()}" for n in ("in", "out", "png", "outpng", "v", "outv", "mid", "small", "map",
                                               "index")}
        print(f"{self.prog}: {self.size[0]} x {self.size[1]}, {len(self.cases)} cases")
        for c in self.cases:
            how = ("fx " + " ".join(c.cli(*self.size))) if c.cli else "fx_effects_bench effects/" + c.name
            print(f"  {c.name}: {how}" + ("" if c.held else " (not held)") + (" (seq.)" if c.sequential else ""))
            for p in c.peers:
                print(f"    {p.label}: {' '.join(expand(p.argv, tools, files, False))}")
                print(f"    {'':{len(p.label)}}  codec: {' '.join(expand(p.base, tools, files, False))}")

    def start(self, picture=card, prepare=None):
        """Times fx at every worker count and the peers on one thread and at
        their own threading, and prints the three tables. `prepare(run)` adds
        files of the script's own to run.files."""
        if self.opts.dry_run:
            self.dry_run()
            return False
        ensure_build(self.build)
        os.makedirs(self.out_dir, exist_ok=True)
        wanted = {"convert"} | {t for c in self.cases for p in c.peers for t in p.tools()}
        self.tools = find_tools(sorted(wanted))
        self.work = tempfile.mkdtemp(prefix="fx-compare-")
        self.files = make_files(self, picture)
        if prepare:
            prepare(self)
        print(f"timing fx at {', '.join(map(str, scaling_counts()))} workers ...", file=sys.stderr)
        self.by_count = {c: self.time_fx(self.cases, c) for c in scaling_counts()}
        print("timing the peers on one thread ...", file=sys.stderr)
        single = time_peers(self, threaded=False)
        print("timing the peers at their default threading ...", file=sys.stderr)
        threaded = time_peers(self, threaded=True)
        n = cores()
        head = (f"{self.size[0]} x {self.size[1]} x 24 bits, best of {self.runs} "
                "(a shared machine: timings are noisy)")
        self.side_by_side("one core", f"{head}; one core: fx with 1 worker, every peer on one thread",
                          self.by_count[1], single, "fx 1w ms/MP", target=None)
        self.side_by_side("all cores", f"{head}; all cores: fx with {n} workers, every peer at its default "
                          "threading", self.by_count[n], threaded, f"fx {n}w ms/MP", target=ALL_CORES_TARGET)
        self.scaling()
        return True

    def side_by_side(self, key, title, fx, peer_rows, fx_label, target):
        """One table of fx beside every peer; the verdict on each case's best
        peer (fx at most its target x the best peer's ms/MP)."""
        print(f"\n{title}\n")
        print(f"| {'fx case':<{self.width}} | {fx_label:>12} | {'peer':<{self.peer_width}} | {'peer ms/MP':>10} | {'fx/peer':>7} | target   |")
        print(f"|{'-' * (self.width + 2)}|{'-' * 14}|{'-' * (self.peer_width + 2)}|{'-' * 12}|{'-' * 9}|----------|")
        rows = []
        for case in self.cases:
            mine = [(p, ms) for c, p, ms in peer_rows if c is case]
            if not mine:
                continue
            goal = target if target is not None else case.target
            timed = [(ms, i) for i, (_, ms) in enumerate(mine) if not isinstance(ms, str)]
            best = min(timed)[1] if timed else 0
            if not timed and case.held:
                self.miss(f"{case.name} ({key}: no peer timed)")
            for i, (p, ms) in enumerate(mine):
                ratio = None if isinstance(ms, str) else fx[case.name] / ms
                verdict = ""
                if i == best:
                    if not case.held:
                        verdict = "not held"
                    elif ratio is None:
                        verdict = "MISSED"
                    elif ratio <= goal:
                        verdict = "met"
                    else:
                        verdict = "MISSED"
                        self.miss(f"{case.name} ({key}: {ratio:.2f} x {p.label})")
                label = peer_label(p)
                shown = ms if isinstance(ms, str) else f"{ms:.1f}"
                print(f"| {case.name:<{self.width}} | {fx[case.name]:>12.2f} | {label:<{self.peer_width}} | {shown:>10} | "
                      f"{'' if ratio is None else f'{ratio:.2f}':>7} | {verdict:<8} |")
                rows.append({"case": case.name, "fx": fx[case.name], "peer": label,
                             "peer_ms": ms, "ratio": ratio, "target": goal, "verdict": verdict})
        self.tables[key] = rows

    def scaling(self):
        """fx ms/MP at each worker count, the speed-up over one worker and its
        share of linear."""
        counts = sorted(self.by_count)
        print("\nfx ms/MP by worker threads (speed-up over one, share of linear):\n")
        print(f"| {'fx case':<{self.width}} | " + " | ".join(f"{f'{c} worker' + ('s' if c > 1 else ''):<20}" for c in counts)
              + " | target |")
        print(f"|{'-' * (self.width + 2)}|" + "|".join("-" * 22 for _ in counts) + "|--------|")
        rows = []
        for case in self.cases:
            one = self.by_count[1][case.name]
            cells, ok, shares = [], True, {}
            for c in counts:
                ms = self.by_count[c][case.name]
                speedup = one / ms
                shares[c] = speedup / c
                cells.append(f"{ms:>7.2f} {speedup:>5.1f}x {speedup / c:>5.0%}")
                ok = ok and (c > 8 or speedup / c >= SCALING_TARGET)
            verdict = "seq." if case.sequential else ("met" if ok else "MISSED")
            if verdict == "MISSED":
                worst = min(s for c, s in shares.items() if c <= 8)
                self.miss(f"{case.name} (scaling: {worst:.0%} of linear)")
            print(f"| {case.name:<{self.width}} | " + " | ".join(f"{x:<20}" for x in cells) + f" | {verdict:<6} |")
            rows.append({"case": case.name, "ms": {str(c): self.by_count[c][case.name] for c in counts},
                         "verdict": verdict})
        self.tables["scaling"] = rows

    # extras ------------------------------------------------------------------
    def by_size(self, cases=None, title="fx ms/MP by size, one worker (same arguments)"):
        """fx at about 1, 4 and 16 MP: its cost per megapixel should stay flat."""
        cases = cases or self.cases
        sizes = by_size_sizes(self.opts.quick)
        got = {s: self.time_fx(cases, 1, s, self.sized_picture(s)) for s in sizes}
        print(f"\n{title}:\n")
        print(f"| {'fx case':<{self.width}} | " + " | ".join(f"{w * h / 1e6:>6.2f} MP" for w, h in sizes) + " |")
        print(f"|{'-' * (self.width + 2)}|" + "|".join("-" * 11 for _ in sizes) + "|")
        for c in cases:
            print(f"| {c.name:<{self.width}} | " + " | ".join(f"{got[s][c.name]:>9.2f}" for s in sizes) + " |")

    def growth(self, what, names):
        """One worker, catalog cases that differ in one argument: the cost
        should grow with it, not with its square."""
        got = self.time_fx([Case(n) for n in names], 1)
        print(f"\n{what} ms/MP: " + ", ".join(f"{n.split('/')[-1]} {got[n]:.1f}" for n in names))

    def beside_copy(self, names, factor=None, what="no peer"):
        """Cases beside the row-access copy of the test card (at most
        `factor` x it, when given): those with no comparable peer, or all
        for scale."""
        copy = copy_per_mp(self)
        rule = f", at most {factor:g} x it" if factor else ""
        print(f"\n{what}: beside the row-access copy ({copy:.2f} ms/MP){rule}\n")
        for n in names:
            fx = self.by_count[1][n]
            ratio = fx / copy
            verdict = "" if not factor else ("met" if ratio <= factor else "MISSED")
            if verdict == "MISSED":
                self.miss(f"{n} ({ratio:.1f} x the row copy)")
            print(f"| {n:<{self.width}} | {fx:>9.2f} ms/MP | {ratio:>6.1f} x copy | {verdict:<6} |")

    def finish(self):
        """The misses, the JSON for compare-all, the exit status."""
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
        if self.opts.dry_run:
            return 0
        print(f"\n{len(self.missed)} misses" + (":\n  " + "\n  ".join(self.missed) if self.missed else ""))
        path = os.environ.get("FX_BENCH_JSON")
        if path:
            with open(path, "w") as f:
                json.dump({"script": self.prog, "size": list(self.size), "runs": self.runs, "cores": cores(),
                           "tables": self.tables, "missed": self.missed}, f, indent=1)
        return 1 if self.missed and self.opts.strict else 0


def main(prog, doc, cases, picture=card, prepare=None, extras=None):
    """A script's whole run: its options, `cases(w, h)` timed in the three
    tables, then `extras(run)` (tables of the script's own)."""
    opts = options(prog, doc)
    run = Run(prog, opts, cases(*opts.size))
    if run.start(picture, prepare) and extras:
        extras(run)
    return run.finish()
