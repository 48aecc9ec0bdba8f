#!/bin/sh
# Configures the fuzz targets (tests/fuzz, a project of its own) with clang
# in <folder> and builds them all; "smoke" builds them for one run over the
# seeds (KVN_FUZZ_SMOKE: unoptimised, quicker to build):
#   build-fuzzers.sh <folder> [jobs] [smoke]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
smoke=OFF
[ "${3:-}" = smoke ] && smoke=ON
cmake -S "$here" -B "$1" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKVN_FUZZ_SMOKE=$smoke
cmake --build "$1" -j "${2:-$(nproc)}"
