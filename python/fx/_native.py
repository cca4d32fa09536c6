"""Loading libfx.so and libfxcatalog.so with ctypes, and the C declarations
the module uses."""

import ctypes
import ctypes.util
import os

RECORD_SIZE = 168
ORDER_BGR = 1
ORDER_GRAY = 2
MEMORY_CONVENTIONAL = 1
REGION_SET = 1
RC_SUCCESS = 1

STATUS_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_int32, ctypes.c_void_p)


class Rect(ctypes.Structure):
    _fields_ = [("left", ctypes.c_int32), ("top", ctypes.c_int32),
                ("right", ctypes.c_int32), ("bottom", ctypes.c_int32)]


class Point(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32)]


class BitmapRecord(ctypes.Structure):
    """The library's 168-byte bitmap record; width and height are its
    second and third 32-bit fields."""
    _fields_ = [("struct_size", ctypes.c_uint32), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("rest", ctypes.c_uint8 * (RECORD_SIZE - 12))]


def _candidates(filename):
    """Where the libraries may be: FX_LIBRARY_DIR (a setting), the build tree
    beside this source tree, the install tree around this package, the
    system's search path."""
    here = os.path.dirname(os.path.abspath(__file__))
    dirs = []
    if os.environ.get("FX_LIBRARY_DIR"):
        dirs.append(os.environ["FX_LIBRARY_DIR"])
    root = os.path.normpath(os.path.join(here, "..", ".."))
    dirs += [os.path.join(root, "build", "release"), os.path.join(root, "build", "release", "tools", "catalog-c"),
             os.path.normpath(os.path.join(here, "..", "..", ".."))]
    for d in dirs:
        for sub in ("", os.path.join("tools", "catalog-c")):
            path = os.path.join(d, sub, filename)
            if os.path.exists(path):
                yield path
    found = ctypes.util.find_library(filename[3:].split(".")[0])
    if found:
        yield found
    yield filename


def _load(filename):
    errors = []
    for path in _candidates(filename):
        try:
            return ctypes.CDLL(path)
        except OSError as e:
            errors.append(f"{path}: {e}")
    raise ImportError(f"fx: cannot load {filename} (set FX_LIBRARY_DIR to the folder holding it): "
                      + "; ".join(errors))


# libfx first: libfxcatalog's dependency on it then resolves to this copy,
# so the two share the thread's callback, generator and clocks.
lib = _load("libfx.so.0")
catalog = _load("libfxcatalog.so.0")


def _declare(fn, restype, *argtypes):
    fn.restype = restype
    fn.argtypes = list(argtypes)


_P = ctypes.POINTER
_declare(lib.PlatCreateBitmap, ctypes.c_int, _P(BitmapRecord), ctypes.c_uint32, ctypes.c_int32, ctypes.c_int32,
         ctypes.c_int32, ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32,
         ctypes.c_int32)
_declare(lib.PlatFreeBitmap, ctypes.c_int, _P(BitmapRecord))
_declare(lib.PlatGetBitmapPixels, _P(ctypes.c_uint8), _P(BitmapRecord), _P(ctypes.c_size_t))
_declare(lib.PlatSetRegionRect, ctypes.c_int, _P(BitmapRecord), ctypes.c_void_p, _P(Rect), ctypes.c_int32)
_declare(lib.PlatSetRegionEllipse, ctypes.c_int, _P(BitmapRecord), ctypes.c_void_p, _P(Rect), ctypes.c_int32)
_declare(lib.PlatSetRegionPolygon, ctypes.c_int, _P(BitmapRecord), ctypes.c_void_p, _P(Point), ctypes.c_int32,
         ctypes.c_int32)
_declare(lib.PlatSetRegionMask, ctypes.c_int, _P(BitmapRecord), ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
         ctypes.c_int32)
_declare(lib.PlatExchangeStatusCallback, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p,
         _P(ctypes.c_void_p), _P(ctypes.c_void_p))
_declare(lib.PlatSrand, None, ctypes.c_uint32)
_declare(lib.PlatSetWorkerThreads, ctypes.c_int, ctypes.c_int32)
_declare(lib.PlatGetWorkerThreads, ctypes.c_int32)
_declare(lib.PlatRand, ctypes.c_int)
_declare(lib.PlatPinTickCount, None, ctypes.c_int, ctypes.c_uint32)
_declare(lib.PlatPinCalendarTime, None, ctypes.c_int, ctypes.c_int64)
_declare(catalog.FxCatalogJson, ctypes.c_char_p)
_declare(catalog.FxCatalogRun, ctypes.c_int, ctypes.c_char_p, _P(BitmapRecord), ctypes.c_char_p, ctypes.c_char_p,
         ctypes.c_size_t)
_declare(catalog.FxCatalogDescribeResult, ctypes.c_char_p, ctypes.c_int)
