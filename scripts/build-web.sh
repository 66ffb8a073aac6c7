#!/bin/sh
# Installs what is missing and builds the web page into DIR (default
# build-web): index.html, ecc16.js, ecc16.wasm and the two pictures, which
# a native build of the project's tools renders inside DIR, or which are
# copied from the folder ECC16_WEB_PICTURES_DIR names. Serve DIR from any
# static web server (scripts/run-web.sh does). JOBS sets the builds'
# parallel jobs (default: the cores).
#
#     scripts/build-web.sh [DIR]
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_WEB_PACKAGES
dir=${1:-build-web}
pictures=${ECC16_WEB_PICTURES_DIR:-}
if [ -z "$pictures" ]; then
  pictures=$dir/native-pictures
  cmake -S . -B "$pictures" -DCMAKE_BUILD_TYPE=Release -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF >/dev/null &&
    cmake --build "$pictures" -j"$jobs" --target ecc16_pictures >/dev/null || exit 1
fi
pictures=$(cd "$pictures" && pwd) || exit 1
# Debian's emcc runs node with modules of Debian's own that node does not
# look for by itself.
export NODE_PATH=/usr/share/nodejs
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/web.cmake -DCMAKE_BUILD_TYPE=Release \
  -DECC16_WEB_PICTURES_DIR="$pictures" >/dev/null &&
  cmake --build "$dir" -j"$jobs" >/dev/null
