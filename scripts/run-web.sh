#!/bin/sh
# Builds the web page (scripts/build-web.sh) and serves its files, and
# nothing else, on 127.0.0.1 until Ctrl-C; open the URL it prints once the
# server listens. The port is checked before the build.
#
#     scripts/run-web.sh [PORT]     (default 8016)
#
# JOBS sets the build's parallel jobs (default: the cores);
# ECC16_WEB_BUILD_DIR the build folder (default: build-web).
. "$(dirname "$0")/options.sh"
usage() {
    cat <<'USAGE'
Usage: scripts/run-web.sh [PORT]
Build the web page and serve it on http://127.0.0.1:PORT/ (default 8016)
until Ctrl-C.

JOBS=N sets the build's parallel jobs (default: the number of cores).
USAGE
}
try_help() { echo "Try 'scripts/run-web.sh --help' for more information." >&2; }
case $1 in
    --help|-h) usage && exit 0; exit 1 ;;
    --) shift ;;
    -?*) ecc16_refuse "unknown option '$1'" ;;
esac
case $# in
    0) port=8016 ;;
    1) port=$1 ;;
    *) ecc16_refuse "one port at most, not $#" ;;
esac
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
jobs=$(ecc16_jobs) || exit 2
build=${ECC16_WEB_BUILD_DIR:-build-web}
python3 scripts/serve-page.py --check "$port" || { try_help; exit 2; }
JOBS=$jobs scripts/build-web.sh "$build" || exit 1
exec python3 scripts/serve-page.py "$port" "$build/page"
