"""Reading and writing PPM/PGM (P5, P6; 8 and 16 bits) and writing PNG, for
`python3 -m fx` without a third-party image library."""

import struct
import zlib

import numpy as np


def _tokens(data, count):
    out, i = [], 2
    while len(out) < count:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] not in (b"\n", b""):
                i += 1
            continue
        j = i
        while data[j:j + 1] and not data[j:j + 1].isspace():
            j += 1
        if j == i:
            raise ValueError("truncated header")
        out.append(int(data[i:j]))
        i = j
    return out, i + 1


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] not in (b"P5", b"P6"):
        raise ValueError(f"{path}: not a binary PGM or PPM file (python -m fx reads P5 and P6)")
    (w, h, maxval), start = _tokens(data, 3)
    if not (0 < maxval < 65536):
        raise ValueError(f"{path}: bad maximum value {maxval}")
    channels = 3 if data[:2] == b"P6" else 1
    dtype = np.dtype(">u2") if maxval > 255 else np.dtype(np.uint8)
    count = w * h * channels
    if len(data) - start < count * dtype.itemsize:
        raise ValueError(f"{path}: truncated pixel data")
    pixels = np.frombuffer(data, dtype=dtype, count=count, offset=start).astype(
        np.uint16 if maxval > 255 else np.uint8)
    if maxval not in (255, 65535):
        pixels = (pixels.astype(np.uint32) * (65535 if maxval > 255 else 255) // maxval).astype(pixels.dtype)
    return pixels.reshape((h, w) if channels == 1 else (h, w, 3))


def _png(image):
    h, w = image.shape[:2]
    channels = 1 if image.ndim == 2 else image.shape[2]
    colour = {1: 0, 3: 2, 4: 6}[channels]
    depth = 16 if image.dtype == np.uint16 else 8
    body = image.astype(">u2") if depth == 16 else image
    rows = body.reshape(h, -1).view(np.uint8)
    raw = np.hstack([np.zeros((h, 1), np.uint8), rows]).tobytes()

    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def write(path, image):
    if path.lower().endswith(".png"):
        payload = _png(image)
    else:
        if image.ndim == 3 and image.shape[2] == 4:
            image = image[..., :3]
        magic = b"P5" if image.ndim == 2 else b"P6"
        maxval = 65535 if image.dtype == np.uint16 else 255
        body = image.astype(">u2") if maxval == 65535 else image
        payload = magic + f"\n{image.shape[1]} {image.shape[0]}\n{maxval}\n".encode() + body.tobytes()
    with open(path, "wb") as f:
        f.write(payload)
