"""fx: image special effects on numpy arrays.

Every effect of the library is a function of this module, made from the
effect catalog the library's build exports (the same names, defaults,
ranges and flag names as the command-line tool, in snake_case):

    import numpy as np, fx
    out = fx.swirl(image, angle=900)                  # a new array
    fx.ripple(image, amplitude=6, out=image)          # in place
    fx.wind(image, length=20, region=("ellipse", 10, 10, 200, 120), seed=7)

image: a numpy array H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA), of
uint8 or uint16. The input is never changed unless it is also `out`, and
then only when the effect succeeds.

Arguments: integers, or shares of the picture as text ("40%w", "25%h",
"10%s": of the width, height or shorter side); colours as 0x00BBGGRR,
"#rrggbb", "rgb(r, g, b)", a CSS colour name or (r, g, b); flags as a
number, "NAME|NAME" (C or short names, any case) or a list of names; points
as (x, y) or "centre" (the image's centre); lists as sequences. None, or an
argument left out, takes the catalog's default.

Keyword-only options: region (a boolean H x W mask, or ("rect" | "ellipse",
x, y, w, h), or ("polygon", [(x, y), ...])), seed (PlatSrand before the call;
an effect with a seed argument of its own takes the keyword instead, use
fx.seed), out, progress (a callable given each percentage; returning False
cancels), threads (how many threads compute the rows: default every core, as
the tool; 1 keeps the call on the calling thread; the pixels are the same
either way).

A few effects change the picture's size (the tile effects' fits): their
result has the new size, and `out` must have it.

A failing call raises fx.Error (code, name and message); a call cancelled
by the progress callable raises fx.Cancelled; Ctrl-C during a call cancels
it and raises KeyboardInterrupt.

Repeatable runs: fx.seed(n) seeds the generator of the calling thread (the
generator is per thread, as in the library); fx.pin_clock(seconds) and
fx.pin_ticks(ms) pin the calendar clock and tick count for the whole
process (None unpins).
"""

import ctypes
import inspect
import json
import os

import numpy as np

from . import _native as _n

__all__ = ["Error", "Cancelled", "effects", "seed", "pin_clock", "pin_ticks", "set_threads"]

_CANCEL_CODE = -130
_RUN_OPTIONS = ("region", "seed", "out", "progress", "threads")
_MAX_THREADS = 256
_default_threads = max(1, min(os.cpu_count() or 1, _MAX_THREADS))


class Error(Exception):
    """A call the library or the argument binding refused."""

    def __init__(self, message, code=0):
        super().__init__(message)
        self.code = code

    @property
    def name(self):
        return self.args[0].split(" ", 1)[0] if self.code else "ARGUMENT"


class Cancelled(Error):
    """The progress callable asked the effect to stop."""


def seed(n):
    """Seeds the calling thread's generator (PlatSrand)."""
    _n.lib.PlatSrand(int(n) & 0xFFFFFFFF)


def pin_clock(seconds):
    """Pins the calendar clock for the process (None unpins)."""
    _n.lib.PlatPinCalendarTime(0 if seconds is None else 1, 0 if seconds is None else int(seconds))


def pin_ticks(milliseconds):
    """Pins the tick count for the process (None unpins)."""
    _n.lib.PlatPinTickCount(0 if milliseconds is None else 1,
                            0 if milliseconds is None else int(milliseconds) & 0xFFFFFFFF)


def set_threads(count):
    """The number of threads a call uses when it names none (default: every
    core). The rows' pixels do not depend on it."""
    global _default_threads
    count = int(count)
    if not 1 <= count <= _MAX_THREADS:
        raise ValueError(f"fx: threads must be 1..{_MAX_THREADS}, not {count}")
    _default_threads = count


def _describe(code):
    return _n.catalog.FxCatalogDescribeResult(code).decode()


# ---- arrays <-> bitmaps --------------------------------------------------

def _check_image(image):
    if not isinstance(image, np.ndarray):
        raise TypeError(f"fx: image must be a numpy array, not {type(image).__name__}")
    if image.dtype not in (np.uint8, np.uint16):
        raise TypeError(f"fx: image dtype must be uint8 or uint16, not {image.dtype}")
    if image.ndim == 2:
        channels = 1
    elif image.ndim == 3 and image.shape[2] in (3, 4):
        channels = image.shape[2]
    else:
        raise ValueError(f"fx: image shape must be H x W, H x W x 3 or H x W x 4, not {image.shape}")
    if image.shape[0] < 1 or image.shape[1] < 1:
        raise ValueError(f"fx: image is empty ({image.shape})")
    return channels


class _Bitmap:
    """A library bitmap holding a copy of an array, freed on exit."""

    def __init__(self, image, channels):
        self.record = _n.BitmapRecord()
        h, w = image.shape[:2]
        wide = image.dtype == np.uint16
        bpp = {1: 8, 3: 24, 4: 32}[channels] * (2 if wide else 1)
        order = _n.ORDER_GRAY if channels == 1 else _n.ORDER_BGR
        rc = _n.lib.PlatCreateBitmap(ctypes.byref(self.record), _n.RECORD_SIZE, _n.MEMORY_CONVENTIONAL, w, h, bpp,
                                     order, None, 1, 0, 0)
        if rc != _n.RC_SUCCESS:
            raise Error(_describe(rc), rc)
        self.shape, self.dtype, self.channels = image.shape, image.dtype, channels
        self.view()[...] = image if channels == 1 else image[..., [2, 1, 0] + ([3] if channels == 4 else [])]

    def current_shape(self):
        """The bitmap's shape now: a few effects (tile fits) change its size."""
        return (self.record.height, self.record.width) + tuple(self.shape[2:])

    def view(self):
        """The stored pixels as an array of the bitmap's shape (blue first)."""
        stride = ctypes.c_size_t()
        pixels = _n.lib.PlatGetBitmapPixels(ctypes.byref(self.record), ctypes.byref(stride))
        self.shape = self.current_shape()
        h, w = self.shape[:2]
        raw = np.ctypeslib.as_array(pixels, shape=(h * stride.value,)).reshape(h, stride.value)
        row = raw[:, : w * self.channels * self.dtype.itemsize].view(self.dtype)
        return row.reshape(self.shape)

    def to_array(self, out):
        stored = self.view()
        out[...] = stored if self.channels == 1 else stored[..., [2, 1, 0] + ([3] if self.channels == 4 else [])]
        return out

    def close(self):
        _n.lib.PlatFreeBitmap(ctypes.byref(self.record))


def _set_region(bitmap, region, shape):
    if region is None:
        return
    rec = ctypes.byref(bitmap.record)
    if isinstance(region, np.ndarray):
        if region.shape != tuple(shape[:2]):
            raise ValueError(f"fx: region mask shape {region.shape} is not the image's {tuple(shape[:2])}")
        mask = np.ascontiguousarray(region.astype(bool), dtype=np.uint8)
        rc = _n.lib.PlatSetRegionMask(rec, None, mask.ctypes.data, mask.shape[1], _n.REGION_SET)
    elif isinstance(region, tuple) and region and region[0] in ("rect", "ellipse") and len(region) == 5:
        x, y, w, h = (int(v) for v in region[1:])
        r = _n.Rect(x, y, x + w, y + h)
        setter = _n.lib.PlatSetRegionRect if region[0] == "rect" else _n.lib.PlatSetRegionEllipse
        rc = setter(rec, None, ctypes.byref(r), _n.REGION_SET)
    elif isinstance(region, tuple) and len(region) == 2 and region[0] == "polygon":
        pts = [(int(x), int(y)) for x, y in region[1]]
        array = (_n.Point * len(pts))(*[_n.Point(x, y) for x, y in pts])
        rc = _n.lib.PlatSetRegionPolygon(rec, None, array, len(pts), _n.REGION_SET)
    else:
        raise ValueError("fx: region must be a boolean mask, ('rect'|'ellipse', x, y, w, h) or ('polygon', points)")
    if rc != _n.RC_SUCCESS:
        raise Error(_describe(rc), rc)


# ---- argument values in the command line's syntax --------------------------

def _colour_text(v):
    if isinstance(v, str):
        return v
    if isinstance(v, (tuple, list)) and len(v) == 3:
        return "#%02x%02x%02x" % tuple(int(c) for c in v)
    return str(_integer(v))


def _integer(v):
    """An integer, or a share of the picture as the command line writes it."""
    if isinstance(v, str) and v[-2:] in ("%w", "%h", "%s"):
        return v
    if isinstance(v, bool) or not isinstance(v, (int, np.integer)):
        raise TypeError(f"expected an integer, got {v!r}")
    return int(v)


def _format(arg, v):
    t = arg["type"]
    if t in ("int", "uint"):
        return str(_integer(v))
    if t == "color":
        return _colour_text(v)
    if t == "flags":
        if isinstance(v, str):
            return v
        if isinstance(v, (list, tuple)):
            return "|".join(str(f) for f in v)
        return str(_integer(v))
    if t == "point":
        if v is None or v == "centre":
            return "centre"
        x, y = v
        return f"{_integer(x)},{_integer(y)}"
    if t == "int_list":
        return ",".join(str(_integer(i)) for i in v)
    if t == "point_list":
        return ",".join(f"{_integer(x)},{_integer(y)}" for x, y in v)
    if t == "color_list":
        return ",".join(_colour_text(c) for c in v)
    if t == "bitmap":
        if not isinstance(v, str):
            raise TypeError("a bitmap argument is given as text ('woven', 'woven:24:40x30', 'none')")
        return v
    raise TypeError(f"unknown argument type {t}")


def _python_name(name):
    return name.replace("-", "_")


class _Cancel:
    def __init__(self, progress):
        self.progress, self.reason, self.error = progress, None, None

    def __call__(self, percent, user):
        try:
            if self.progress is not None and self.progress(int(percent)) is False:
                self.reason = "callback"
                return _CANCEL_CODE
        except KeyboardInterrupt:
            self.reason = "interrupt"
            return _CANCEL_CODE
        except BaseException as e:  # the callable's own failure stops the effect and is raised after it
            self.reason, self.error = "error", e
            return _CANCEL_CODE
        return _n.RC_SUCCESS


def _run(effect, image, settings, region, out, progress, generator_seed, threads):
    channels = _check_image(image)
    if out is not None and (not isinstance(out, np.ndarray) or out.shape != image.shape or out.dtype != image.dtype):
        raise ValueError("fx: out must be an array of the image's shape and dtype")
    workers = _default_threads if threads is None else int(threads)
    if not 1 <= workers <= _MAX_THREADS:
        raise ValueError(f"fx: threads must be 1..{_MAX_THREADS}, not {workers}")
    bitmap = _Bitmap(image, channels)
    try:
        _set_region(bitmap, region, image.shape)
        cancel = _Cancel(progress)
        callback = _n.STATUS_CALLBACK(cancel)
        old, old_user = ctypes.c_void_p(), ctypes.c_void_p()
        previous_workers = _n.lib.PlatGetWorkerThreads()
        # Both are put back in the finally below, whatever the call does.
        _n.lib.PlatExchangeStatusCallback(ctypes.cast(callback, ctypes.c_void_p), None, ctypes.byref(old),
                                          ctypes.byref(old_user))
        _n.lib.PlatSetWorkerThreads(workers)
        try:
            if generator_seed is not None:
                seed(generator_seed)
            error = ctypes.create_string_buffer(512)
            rc = _n.catalog.FxCatalogRun(effect["name"].encode(), ctypes.byref(bitmap.record),
                                         " ".join(settings).encode(), error, len(error))
        finally:
            _n.lib.PlatExchangeStatusCallback(old, old_user, None, None)
            _n.lib.PlatSetWorkerThreads(previous_workers)
        if cancel.reason == "interrupt":
            raise KeyboardInterrupt
        if cancel.reason == "error":
            raise cancel.error
        if rc == 0:
            raise Error(f"{_python_name(effect['name'])}: {error.value.decode()}")
        if cancel.reason == "callback" and rc == _CANCEL_CODE:
            raise Cancelled(f"{_python_name(effect['name'])}: cancelled by the progress callable", rc)
        if rc != _n.RC_SUCCESS:
            raise Error(f"{_describe(rc)} ({_python_name(effect['name'])})", rc)
        shape = bitmap.current_shape()
        if out is not None and out.shape != shape:
            raise Error(f"{_python_name(effect['name'])}: the result is {shape}, out is {out.shape}")
        return bitmap.to_array(out if out is not None else np.empty(shape, image.dtype))
    finally:
        bitmap.close()


def _make_function(effect):
    args = effect["args"]
    names = [_python_name(a["name"]) for a in args]
    own_seed = "seed" in names

    def call(image, *positional, **keywords):
        if len(positional) > len(args):
            raise TypeError(f"{fname}() takes {len(args)} effect arguments, {len(positional)} given")
        options = {k: keywords.pop(k) for k in _RUN_OPTIONS if k in keywords and not (k == "seed" and own_seed)}
        given = dict(zip(names, positional))
        for k, v in keywords.items():
            if k not in names:
                raise TypeError(f"{fname}() has no argument {k!r} (arguments: {', '.join(names)})")
            if k in given:
                raise TypeError(f"{fname}() got {k!r} twice")
            given[k] = v
        settings = []
        for a, n in zip(args, names):
            if n in given and given[n] is not None:
                try:
                    settings.append(f"{a['name']}={_format(a, given[n])}")
                except (TypeError, ValueError) as e:
                    raise TypeError(f"{fname}(): {n}: {e}") from None
        return _run(effect, image, settings, options.get("region"), options.get("out"), options.get("progress"),
                    options.get("seed"), options.get("threads"))

    fname = _python_name(effect["name"])
    params = [inspect.Parameter("image", inspect.Parameter.POSITIONAL_OR_KEYWORD)]
    params += [inspect.Parameter(n, inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None) for n in names]
    params += [inspect.Parameter(k, inspect.Parameter.KEYWORD_ONLY, default=None)
               for k in _RUN_OPTIONS if not (k == "seed" and own_seed)]
    call.__signature__ = inspect.Signature(params)
    call.__name__ = call.__qualname__ = fname
    lines = [f"{effect['summary']} ({effect['export']}).", "", "Arguments (None takes the default):"]
    for a, n in zip(args, names):
        unit = f" {a['unit']}" if a["unit"] else ""
        flags = f" Flags: {', '.join(f['name'] for f in a['flags'])}." if a["flags"] else ""
        lines.append(f"  {n}: {a['type']}, {a['min']}..{a['max']}{unit}, default {a['default']}: {a['help']}.{flags}")
    lines.append("Cases: " + ", ".join(c["name"] for c in effect["cases"]))
    call.__doc__ = "\n".join(lines)
    call.effect = effect
    return call


#: The catalog as the library's build exports it.
catalog = json.loads(_n.catalog.FxCatalogJson().decode())
#: Effect functions by name.
effects = {}
for _effect in catalog["effects"]:
    _f = _make_function(_effect)
    effects[_f.__name__] = _f
    globals()[_f.__name__] = _f
    __all__.append(_f.__name__)
del _effect, _f
