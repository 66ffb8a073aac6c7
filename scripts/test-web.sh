#!/bin/sh
# Builds the web page into NATIVE_BUILD/web with the pictures of the native
# build and runs its tests: the text screen's rules, the program under node
# against the native program, the page in Chromium (puppeteer-core from the
# lock file, installed by npm ci into NATIVE_BUILD/web/npm), and
# scripts/run-web.sh serving the page.
#
#     scripts/test-web.sh NATIVE_BUILD
. "$(dirname "$0")/options.sh"
ecc16_options 1 "$@"
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
ecc16_install $ECC16_WEB_TEST_PACKAGES
command -v npm > /dev/null || ecc16_install npm
native=$(cd "${1:?give the native build folder}" && pwd) || exit 1
web=$native/web
ECC16_WEB_PICTURES_DIR=$native scripts/build-web.sh "$web" || exit 1
echo "test-web.sh: installing puppeteer-core in $web/npm (npm ci)..." >&2
mkdir -p "$web/npm" && cp tests/web/package.json tests/web/package-lock.json "$web/npm/" &&
  (cd "$web/npm" && npm ci --no-audit --no-fund --loglevel=error) || exit 1
status=0
NODE_PATH=$web/npm/node_modules ECC16_WEB_BUILD=$web/page ECC16_NATIVE_BUILD=$native \
  node --test tests/web/*_test.js || status=1
# scripts/run-web.sh, serving that page.
sh tests/scripts/run_web_test.sh "$(pwd)" "$web" "$native" || status=1
exit $status
