#!/bin/sh
# Builds the web page (scripts/build-web.sh build-web) and serves it on
# 127.0.0.1 until Ctrl-C; open the URL it prints. PORT defaults to 8016.
#
#     scripts/run-web.sh [PORT]
cd "$(dirname "$0")/.." || exit 1
scripts/build-web.sh build-web || exit 1
port=${1:-8016}
echo "ecc16: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
