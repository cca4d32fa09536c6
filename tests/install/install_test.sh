#!/bin/sh
# Installs the build into a fresh prefix and builds the README's example
# against it twice: with pkg-config, and as a CMake project through
# find_package(fx). Both programs must run against the installed library.
# usage: install_test.sh BUILD_DIR SOURCE_DIR [static]
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name fx.pc | head -n 1)")/..
test -f "$prefix/include/fx/fx.h"
test -x "$prefix/bin/fx"
test -L "$libdir/libfx.so" && test -L "$libdir/libfx.so.0"
"$prefix/bin/fx" list >/dev/null

# pkg-config
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
cc -std=c99 -Wall -Werror -o "$work/hello-pc" "$source/examples/hello.c" $(pkg-config --cflags --libs fx)
LD_LIBRARY_PATH=$libdir "$work/hello-pc" | grep -q "aging: 1, first pixel"

# CMake
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DHELLO_SOURCE="$source/examples/hello.c" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/hello" | grep -q "aging: 1, first pixel"

# Python, when Debian's numpy is there: the installed module finds the
# installed libraries by itself.
if /usr/bin/python3 -c "import numpy" 2>/dev/null; then
  PYTHONPATH=$libdir/python3/site-packages /usr/bin/python3 -c "
import numpy as np, fx
image = np.zeros((16, 24, 3), np.uint8)
image[4:12, 6:18] = 200
assert (fx.swirl(image, angle=900) != image).any()
print('python:', len(fx.effects), 'effects')" | grep -q "python:"
fi

if [ "${3:-}" = static ]; then
  test -f "$libdir/libfx.a"
  cc -std=c99 -o "$work/hello-static" "$source/examples/hello.c" -I"$prefix/include" "$libdir/libfx.a" -lstdc++ -lm
  "$work/hello-static" | grep -q "aging: 1, first pixel"
fi
echo "installed and used from pkg-config and CMake"
