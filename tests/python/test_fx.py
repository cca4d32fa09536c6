"""The Python module: every catalog case equals the command line's output,
errors are clear and leave the input alone, progress and cancel work."""

import os
import subprocess
import sys

import numpy as np
import pytest

import fx
from fx import netpbm

CLI = os.environ.get("FX_CLI", "fx")
SEED, CLOCK, TICKS = 7, 1700000000, 123456


def card(bits=8, channels=3, w=48, h=32):
    """A small picture with gradients, edges and detail."""
    y, x = np.mgrid[0:h, 0:w]
    r = (x * 255 // (w - 1))
    g = (y * 255 // (h - 1))
    b = ((x // 6 + y // 6) % 2) * 200 + 20
    rgb = np.stack([r, g, b], axis=-1)
    rgb[10:20, 15:30] = (250, 240, 30)
    image = rgb if channels == 3 else (2 * rgb[..., 0] + 5 * rgb[..., 1] + rgb[..., 2]) // 8
    return (image * 257).astype(np.uint16) if bits == 16 else image.astype(np.uint8)


def cases():
    for name, f in fx.effects.items():
        for c in f.effect["cases"]:
            yield pytest.param(name, c["name"], c["settings"], id=f"{name}/{c['name']}")


def run_cli(tmp_path, effect, settings, image):
    source, target = tmp_path / "in.ppm", tmp_path / "out.ppm"
    netpbm.write(str(source), image)
    words = []
    for pair in settings.split():
        key, value = pair.split("=", 1)
        words += [f"--{key}", value]
    command = [CLI, "--seed", str(SEED), "--clock", str(CLOCK), "--ticks", str(TICKS), "--no-progress",
               effect, *words, str(source), str(target)]
    done = subprocess.run(command, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return netpbm.read(str(target))


def python_values(function, settings):
    """The case's settings as the Python values the function takes."""
    from fx.__main__ import _value
    types = {a["name"]: a["type"] for a in function.effect["args"]}
    out = {}
    for pair in settings.split():
        key, value = pair.split("=", 1)
        out[key.replace("-", "_")] = _value(types[key], value)
    return out


@pytest.mark.parametrize("effect, case, settings", list(cases()))
def test_every_catalog_case_equals_the_command_line(tmp_path, effect, case, settings):
    image = card()
    function = fx.effects[effect]
    expected = run_cli(tmp_path, function.effect["name"], settings, image)
    fx.pin_clock(CLOCK)
    fx.pin_ticks(TICKS)
    try:
        fx.seed(SEED)
        got = function(image, **python_values(function, settings))
    finally:
        fx.pin_clock(None)
        fx.pin_ticks(None)
    np.testing.assert_array_equal(got, expected)


@pytest.mark.parametrize("bits, channels", [(8, 1), (16, 1), (8, 3), (16, 3), (8, 4), (16, 4)])
def test_depths_and_alpha_round_trip(bits, channels):
    image = card(bits, 1 if channels == 1 else 3)
    if channels == 4:
        alpha = np.full(image.shape[:2] + (1,), 1234 if bits == 16 else 77, image.dtype)
        image = np.concatenate([image, alpha], axis=-1)
    out = fx.swirl(image, angle=0)  # the no-op: every sample back where it was
    np.testing.assert_array_equal(out, image)
    moved = fx.swirl(image, angle=1200)
    assert moved.dtype == image.dtype and moved.shape == image.shape
    assert (moved != image).any()
    if channels == 4:
        np.testing.assert_array_equal(moved[..., 3], image[..., 3])


def test_bad_input_raises_and_leaves_the_array_alone():
    image = card()
    before = image.copy()
    table = [
        (lambda: fx.swirl(image.astype(np.float32)), TypeError, "dtype"),
        (lambda: fx.swirl(image[..., :2]), ValueError, "shape"),
        (lambda: fx.swirl(image, angle=2 ** 40), fx.Error, "does not fit its type"),
        (lambda: fx.swirl(image, angle="big"), TypeError, "integer"),
        (lambda: fx.swirl(image, centre=(1000, 0)), fx.Error, "RC_VALUE_OUT_OF_RANGE"),
        (lambda: fx.swirl(image, spin=3), TypeError, "no argument 'spin'"),
        (lambda: fx.swirl(image, region=np.ones((3, 3), bool)), ValueError, "region mask shape"),
        (lambda: fx.ripple(image, edge_mode="EDGE_NOWHERE"), fx.Error, "edge-mode"),
    ]
    for call, kind, text in table:
        with pytest.raises(kind, match=text):
            call()
        np.testing.assert_array_equal(image, before)
    with pytest.raises(fx.Error) as info:
        fx.swirl(image, centre=(1000, 0))
    assert info.value.code == -11 and info.value.name == "RC_VALUE_OUT_OF_RANGE"


def test_out_and_regions():
    image = card()
    mask = np.zeros(image.shape[:2], bool)
    mask[5:20, 10:30] = True
    for region in (mask, ("rect", 10, 5, 20, 15)):
        out = fx.ripple(image, amplitude=6, period=2, region=region)
        changed = (out != image).any(axis=-1)
        assert changed.any() and not changed[~mask].any()
    target = image.copy()
    result = fx.swirl(target, angle=900, out=target)
    assert result is target
    np.testing.assert_array_equal(target, fx.swirl(image, angle=900))


def test_progress_and_cancel():
    image = card(w=64, h=64)
    seen = []
    fx.swirl(image, angle=900, progress=seen.append)
    assert seen and seen[-1] == 100 and seen == sorted(seen)
    with pytest.raises(fx.Cancelled):
        fx.swirl(image, angle=900, progress=lambda p: p < 50)

    def interrupt(percent):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        fx.swirl(image, angle=900, progress=interrupt)
    # The caller's callback state is back: a later call reports nothing stale.
    np.testing.assert_array_equal(fx.swirl(image, angle=900), fx.swirl(image, angle=900))


def test_threads_change_nothing_but_the_speed():
    image = card(w=96, h=80)
    for name in ("swirl", "clouds", "radial_blur", "wind", "plane"):
        f = fx.effects[name]
        fx.seed(5)
        one = f(image, threads=1)
        fx.seed(5)
        many = f(image, threads=7)
        np.testing.assert_array_equal(one, many, err_msg=name)
    with pytest.raises(ValueError, match="threads"):
        fx.swirl(image, threads=0)
    # A refused call leaves the thread's callback alone: progress still reaches a later call.
    seen = []
    fx.swirl(image, angle=900, progress=seen.append)
    assert seen


def test_seed_option_repeats_random_effects():
    image = card()
    a = fx.wind(image, length=9, seed=3)
    b = fx.wind(image, length=9, seed=3)
    c = fx.wind(image, length=9, seed=4)
    np.testing.assert_array_equal(a, b)
    assert (a != c).any()


def test_module_command_line(tmp_path):
    image = card()
    source, target = tmp_path / "in.ppm", tmp_path / "out.png"
    netpbm.write(str(source), image)
    env = dict(os.environ)
    done = subprocess.run([sys.executable, "-m", "fx", "swirl", "--angle", "-400", str(source), str(target)],
                          capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    assert target.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    bad = subprocess.run([sys.executable, "-m", "fx", "swirl", "--centre", "999,0", str(source), str(target)],
                         capture_output=True, text=True, env=env)
    assert bad.returncode == 1 and "RC_VALUE_OUT_OF_RANGE" in bad.stderr
