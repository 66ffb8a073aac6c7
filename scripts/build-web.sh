#!/bin/sh
# Installs what is missing and builds the web page into DIR/page (DIR is
# build-web by default): index.html, ecc16.js, ecc16.wasm and the two
# pictures, which a native build of the project's tools renders inside DIR,
# or which are copied from the folder ECC16_WEB_PICTURES_DIR names, and the
# explorer's page beside them (explore.html, explore.js, explore.wasm).
# DIR/page holds the pages' files and nothing else: serve it from any
# static web server (scripts/run-web.sh does). JOBS sets the builds'
# parallel jobs (default: the cores).
#
#     scripts/build-web.sh [DIR]
. "$(dirname "$0")/options.sh"
ecc16_options 1 "$@"
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
ecc16_install $ECC16_WEB_PACKAGES
say() { echo "build-web.sh: $*" >&2; }
dir=${1:-build-web}
log=$(mktemp "${TMPDIR:-/tmp}/ecc16-build-web.XXXXXX") || exit 1
trap 'rm -f "$log"' EXIT
trap 'exit 1' INT TERM HUP
# Runs a step with its output kept in the log, shown if it fails.
step() {
    "$@" > "$log" 2>&1 && return 0
    tail -n 40 "$log" >&2
    say "failed (the last lines are above): $*"
    exit 1
}
pictures=${ECC16_WEB_PICTURES_DIR:-}
if [ -z "$pictures" ]; then
    pictures=$dir/native-pictures
    [ -f "$pictures/hubble.pcx" ] ||
        say "rendering the two pictures with a native build of the tools in $pictures (about a minute the first time)..."
    step cmake -S . -B "$pictures" -DCMAKE_BUILD_TYPE=Release -DECC16_TESTS=OFF -DECC16_BENCHMARKS=OFF
    step cmake --build "$pictures" -j"$jobs" --target ecc16_pictures
fi
pictures=$(cd "$pictures" && pwd) || exit 1
# Debian's emcc runs node with modules of Debian's own that node does not
# look for by itself.
export NODE_PATH=/usr/share/nodejs
if [ -f "$dir/page/ecc16.wasm" ]; then
    say "building the page in $dir with emscripten..."
else
    say "building the page in $dir with emscripten (about a minute the first time)..."
fi
step cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/web.cmake -DCMAKE_BUILD_TYPE=Release \
    -DECC16_WEB_PICTURES_DIR="$pictures"
step cmake --build "$dir" -j"$jobs"
say "the page is in $dir/page: serve that folder (scripts/run-web.sh does) and open index.html"
