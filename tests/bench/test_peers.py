"""The side-by-side scripts' verdicts (bench/peers.py) on made-up timings:
a miss must be flagged and listed, never dropped, and only the best peer
decides a case."""

import argparse
import os
import subprocess
import sys

import pytest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
import peers  # noqa: E402


def make_run(cases, strict=False):
    opts = argparse.Namespace(runs=1, size=(400, 300), build="unused", quick=True, dry_run=False, strict=strict)
    return peers.Run("test", opts, cases)


def peer(label):
    return peers.convert(label, ["-op"])


@pytest.mark.parametrize("fx_ms, peer_ms, held, verdict, missed", [
    (4.0, [10.0, 20.0], True, "met", False),        # 0.4 x the best peer
    (6.0, [10.0, 20.0], True, "MISSED", True),      # 0.6 x the best peer
    (6.0, [20.0, 10.0], True, "MISSED", True),      # the best peer need not come first
    (6.0, ["<= codec", 100.0], True, "met", False),  # a peer without a figure is left out
    (6.0, ["failed", "<= codec"], True, "MISSED", True),  # no peer timed at all is a miss
    (60.0, [10.0], False, "not held", False),       # the nearest job: shown, not held
])
def test_side_by_side_verdict_on_best_peer(capsys, fx_ms, peer_ms, held, verdict, missed):
    case = peers.Case("a/default", [peer(f"p{i}") for i in range(len(peer_ms))], held=held)
    run = make_run([case])
    rows = [(case, p, ms) for p, ms in zip(case.peers, peer_ms)]
    run.side_by_side("one core", "title", {"a/default": fx_ms}, rows, "fx", target=None)
    verdicts = [r["verdict"] for r in run.tables["one core"]]
    assert [v for v in verdicts if v] == [verdict]
    assert bool(run.missed) == missed
    assert (verdict in capsys.readouterr().out) or verdict == ""


def test_side_by_side_per_case_target():
    loose = peers.Case("gen/default", [peer("p")], target=1.0)
    run = make_run([loose])
    run.side_by_side("one core", "t", {"gen/default": 9.0}, [(loose, loose.peers[0], 10.0)], "fx", target=None)
    assert not run.missed
    run.side_by_side("all cores", "t", {"gen/default": 9.0}, [(loose, loose.peers[0], 10.0)], "fx",
                     target=peers.ALL_CORES_TARGET)
    assert run.missed == ["gen/default (all cores: 0.90 x p)"]


@pytest.mark.parametrize("ms, sequential, verdict", [
    ({1: 8.0, 2: 4.0, 4: 2.0, 8: 1.0, 15: 1.0}, False, "met"),     # linear to 8; past 8 is not held
    ({1: 8.0, 2: 4.0, 4: 2.0, 8: 2.0, 15: 0.5}, False, "MISSED"),  # 50% at 8 workers
    ({1: 8.0, 2: 8.0, 4: 8.0, 8: 8.0, 15: 8.0}, True, "seq."),     # one thread: marked, not missed
])
def test_scaling_verdict(capsys, ms, sequential, verdict):
    run = make_run([peers.Case("a/default", sequential=sequential)])
    run.by_count = {c: {"a/default": v} for c, v in ms.items()}
    run.scaling()
    assert run.tables["scaling"][0]["verdict"] == verdict
    assert bool(run.missed) == (verdict == "MISSED")
    assert verdict in capsys.readouterr().out


def test_finish_writes_the_tables_and_fails_when_strict(tmp_path, monkeypatch, capsys):
    run = make_run([peers.Case("a/default")], strict=True)
    run.tables = {"scaling": []}
    run.miss("a/default (scaling: 50% of linear)")
    run.miss("a/default (scaling: 50% of linear)")  # said once
    monkeypatch.setenv("FX_BENCH_JSON", str(tmp_path / "out.json"))
    assert run.finish() == 1
    assert "a/default (scaling: 50% of linear)" in capsys.readouterr().out
    import json
    data = json.loads((tmp_path / "out.json").read_text())
    assert data["missed"] == ["a/default (scaling: 50% of linear)"]


def test_peer_templates_expand_per_threading():
    p = peers.gegl("g", ["gegl:ripple", "aux=[", "gegl:load", "path={in}", "]"])
    tools, files = {"gegl": "/bin/gegl", "convert": "/bin/convert"}, {"in": "/w/in.ppm", "out": "/w/out.ppm"}
    assert peers.expand(p.argv, tools, files, False) == [
        "/bin/gegl", "-i", "/w/in.ppm", "-o", "/w/out.ppm", "--", "gegl:ripple", "aux=[", "gegl:load",
        "path=/w/in.ppm", "]"]
    c = peers.convert("c", ["-swirl", "800"])
    assert peers.expand(c.argv, tools, files, False)[:4] == ["/bin/convert", "-limit", "thread", "1"]
    assert peers.expand(c.argv, tools, files, True) == ["/bin/convert", "/w/in.ppm", "-swirl", "800", "/w/out.ppm"]
    assert peers.expand(c.base, tools, files, True) == ["/bin/convert", "/w/in.ppm", "/w/out.ppm"]


def test_every_script_lists_its_cases(tmp_path):
    """compare-all --dry-run runs each script's --dry-run: their case tables
    and commands build without timing anything."""
    done = subprocess.run([sys.executable, os.path.join(BENCH, "compare-all"), str(tmp_path), "--dry-run"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert "swirl/default" in done.stdout


def load_compare_all():
    import types
    path = os.path.join(BENCH, "compare-all")
    module = types.ModuleType("compare_all")
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def test_summary_flags_every_miss_and_lists_scripts_without_tables():
    compare_all = load_compare_all()
    row = {"case": "swirl/default", "fx": 30.0, "peer": "convert -swirl 800", "peer_ms": 20.0, "ratio": 1.5,
           "target": 0.5, "verdict": "MISSED"}
    slow = {"case": "swirl/default", "ms": {"1": 8.0, "2": 4.0, "8": 4.0}, "verdict": "MISSED"}
    data = {"tables": {"one core": [row], "all cores": [dict(row, peer_ms="<= codec", ratio=None, verdict="")],
                       "scaling": [slow]},
            "missed": ["swirl/default (one core: 1.50 x convert -swirl 800)"]}
    opts = argparse.Namespace(runs=1, build="b", quick=True)
    text = compare_all.summary(opts, (400, 300), [("compare-distort", data)],
                               [("compare-cli", "exited with 2")], {"compare-distort": "its own output"})
    assert "| distort | swirl/default | 30.00 | convert -swirl 800 | 20.0 | 1.50 | 0.5 | **MISSED** |" in text
    assert "| distort | swirl/default | 30.00 | convert -swirl 800 | <= codec |  | 0.5 |  |" in text
    assert "8.00 (1.0x, 100%) | 4.00 (2.0x, 100%) | 4.00 (2.0x, 25%) | **MISSED** |" in text
    assert "- distort: swirl/default (one core: 1.50 x convert -swirl 800)" in text
    assert "| distort | 0 met, **1 missed** | 0 met, 0 missed | 0 met, **1 missed** | 0 |" in text
    assert "- compare-cli: exited with 2" in text
    assert "its own output" in text


def test_compare_all_finds_scripts_by_name():
    names = load_compare_all().scripts()
    assert "compare-distort" in names and "compare-all" not in names
