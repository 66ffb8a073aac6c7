#!/bin/sh
# scripts/run-web.sh as a user meets it, through curl: a port that is not a
# number, out of range or in use is refused in one line, then one pointing
# at --help, with status 2 before anything is built; a free one gets the
# URL printed once the server listens, and then every file of the page's
# folder, byte for byte and with its type, and nothing else (no build
# files, no folder listing, nothing outside the folder: 404, and 400 for a
# path that climbs out); Ctrl-C or TERM
# ends the server, nothing left running.
#
#   run_web_test.sh SOURCE_DIR WEB_BUILD_DIR NATIVE_BUILD_DIR
set -u
script=$1/scripts/run-web.sh
web=$(cd "$2" && pwd) || exit 1
native=$(cd "$3" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-run-web-test.XXXXXX") || exit 1
server=""
holder=""
trap 'kill -KILL $server $holder 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Refusals, with a build folder that must not come to exist. A port in use
# is held by a listener of the test's own.
busy=$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen()
open(sys.argv[2], "w").close(); time.sleep(120)' "$busy" "$scratch/listening" &
holder=$!
for tenth in $(seq 100); do [ -e "$scratch/listening" ] && break; sleep 0.1; done
refused_build=$scratch/never-built
# arguments, then a word the message must hold
for case in "abc:a number" "99999:out of range" "0:a number" "-1:unknown option" "8016x:a number" \
            "08016:a number" "65536:out of range" "123456789012345678901:out of range" \
            "$busy:in use" "80 81:one port" "--frobnicate:unknown option"; do
    arguments=${case%%:*}
    ECC16_WEB_BUILD_DIR=$refused_build "$script" $arguments > "$scratch/out" 2> "$scratch/err" < /dev/null
    status=$?
    [ $status -eq 2 ] || fail "run-web.sh $arguments: status $status, not 2"
    [ -s "$scratch/out" ] && fail "run-web.sh $arguments wrote to standard output: $(cat "$scratch/out")"
    grep -q "^run-web.sh: .*${case#*:}" "$scratch/err" || fail "run-web.sh $arguments: no word of '${case#*:}': $(cat "$scratch/err")"
    [ "$(wc -l < "$scratch/err")" -eq 2 ] && [ "$(tail -n 1 "$scratch/err")" = "Try 'scripts/run-web.sh --help' for more information." ] ||
        fail "run-web.sh $arguments: not one line and the pointer to --help: $(cat "$scratch/err")"
done
kill $holder
holder=""
[ -e "$refused_build" ] && fail "a refused port built the page"

# The page served from the build folder of the web tests, its pictures
# taken from the native build (the build is then a matter of seconds).
page=$web/page
[ -f "$page/index.html" ] || fail "no page in $page"
for way in INT TERM; do
    port=$(free_port)
    ECC16_WEB_PICTURES_DIR=$native ECC16_WEB_BUILD_DIR=$web JOBS=2 \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' "$script" "$port" > "$scratch/out" 2> "$scratch/err" < /dev/null &
    server=$!
    for tenth in $(seq 1200); do
        [ -s "$scratch/out" ] && break
        kill -0 $server 2>/dev/null || fail "run-web.sh $port ended: $(cat "$scratch/err")"
        sleep 0.1
    done
    url=$(cat "$scratch/out")
    [ "$url" = "ecc16: http://127.0.0.1:$port/ (Ctrl-C stops the server)" ] || fail "run-web.sh printed '$url'"
    # The URL is printed once the server listens: the first request is answered.
    curl -s -m 10 -f -o "$scratch/root.html" "http://127.0.0.1:$port/" || fail "the URL printed is not served at once"
    cmp -s "$scratch/root.html" "$page/index.html" || fail "/ is not index.html"
    for file in $(cd "$page" && find . -type f | sed 's#^\./##'); do
        type=$(curl -s -m 10 -f -o "$scratch/file" -w '%{content_type}' "http://127.0.0.1:$port/$file") ||
            fail "the page's file $file is not served"
        cmp -s "$scratch/file" "$page/$file" || fail "$file is not served as it is"
        case $file in
            *.html) expected="text/html; charset=utf-8" ;;
            *.js) expected=text/javascript ;;
            *.wasm) expected=application/wasm ;;
            *.pcx) expected=image/x-pcx ;;
            *) expected=$type ;;
        esac
        [ "$type" = "$expected" ] || fail "$file is served as $type"
    done
    # What is not the page's: the build's files beside it, a folder listing
    # (404), paths that climb out of the folder (400: they name no file of it).
    mkdir -p "$page/not-a-page-file" || exit 1
    for case in CMakeCache.txt:404 page/index.html:404 ecc16.elf:404 ../CMakeCache.txt:400 \
                %2e%2e/CMakeCache.txt:400 not-a-page-file/:404 ../../ecc16:400 npm/:404; do
        path=${case%:*}
        code=$(curl -s -m 10 -o "$scratch/refused" -w '%{http_code}' --path-as-is "http://127.0.0.1:$port/$path")
        [ "$code" = "${case##*:}" ] || fail "/$path answered $code, not ${case##*:}"
        grep -q -i "directory listing\|CMAKE" "$scratch/refused" && fail "/$path shows: $(head -c 200 "$scratch/refused")"
    done
    rmdir "$page/not-a-page-file"
    kill -$way $server
    for tenth in $(seq 50); do kill -0 $server 2>/dev/null || break; sleep 0.1; done
    kill -0 $server 2>/dev/null && fail "$way: the server runs on"
    wait $server
    status=$?
    server=""
    [ $status -eq 130 ] || [ $status -eq 143 ] || fail "$way: status $status"
    curl -s -m 10 -o /dev/null "http://127.0.0.1:$port/"
    [ $? -eq 7 ] || fail "$way: port $port still answers"
    [ "$(grep -c -v '^build-web.sh: ' "$scratch/err")" -eq 0 ] || fail "$way: messages: $(cat "$scratch/err")"
done
echo "ok: run-web.sh refuses bad ports in one line, serves the page's files alone and stops"
