#!/bin/sh
# Configures the fuzz targets (tests/fuzz, a project of its own) with clang
# in <folder> and builds them all:
#   build-fuzzers.sh <folder> [jobs]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cmake -S "$here" -B "$1" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$1" -j "${2:-$(nproc)}"
