"""python3 -m fx EFFECT IN OUT [--arg value ...] [--seed N] [--clock S] [--ticks MS]

The command line's run of one effect, from Python: IN is a PPM or PGM file
(8 or 16 bits), OUT a .png, .ppm or .pgm file. Arguments are the effect's
(as `fx help EFFECT` lists them, with - or _); `python3 -m fx list` shows
the effects."""

import sys

import fx
from fx import netpbm


def main(argv):
    if not argv or argv[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if argv else 2
    if argv[0] == "list":
        for name, f in fx.effects.items():
            print(f"{name:<24} {f.effect['summary']}")
        return 0
    name = argv[0].replace("-", "_")
    if name not in fx.effects:
        print(f"python -m fx: unknown effect '{argv[0]}'", file=sys.stderr)
        return 2
    positional, keywords, seed = [], {}, None
    i = 1
    while i < len(argv):
        a = argv[i]
        if a.startswith("--"):
            if i + 1 >= len(argv):
                print(f"python -m fx: {a} needs a value", file=sys.stderr)
                return 2
            key, value = a[2:].replace("-", "_"), argv[i + 1]
            if key == "seed" and "seed" not in [x["name"] for x in fx.effects[name].effect["args"]]:
                seed = int(value, 0)
            elif key == "clock":
                fx.pin_clock(int(value, 0))
            elif key == "ticks":
                fx.pin_ticks(int(value, 0))
            else:
                keywords[key] = value
            i += 2
        else:
            positional.append(a)
            i += 1
    if len(positional) != 2:
        print("python -m fx: give one input and one output file", file=sys.stderr)
        return 2
    effect = fx.effects[name]
    types = {x["name"].replace("-", "_"): x["type"] for x in effect.effect["args"]}
    for key, value in keywords.items():
        if key not in types:
            print(f"python -m fx: {argv[0]} has no argument --{key}", file=sys.stderr)
            return 2
        keywords[key] = _value(types[key], value)
    try:
        image = netpbm.read(positional[0])
        if seed is not None:
            fx.seed(seed)
        result = effect(image, **keywords)
        netpbm.write(positional[1], result)
    except fx.Error as e:
        print(f"python -m fx: {e}", file=sys.stderr)
        return 1
    except (OSError, ValueError) as e:
        print(f"python -m fx: {e}", file=sys.stderr)
        return 3
    return 0


def _value(kind, text):
    """Command-line text to the Python value the effect functions take."""
    if kind in ("int", "uint"):
        return int(text, 0)
    if kind == "point":
        return "centre" if text == "centre" else tuple(int(v, 0) for v in text.split(","))
    if kind == "int_list":
        return [int(v, 0) for v in text.split(",")] if text else []
    if kind == "point_list":
        values = [int(v, 0) for v in text.split(",")]
        return list(zip(values[0::2], values[1::2]))
    if kind == "color_list":
        return text.split(",") if text else []
    if kind in ("color", "flags", "bitmap"):
        return text
    return text


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
