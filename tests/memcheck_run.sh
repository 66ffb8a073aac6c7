#!/bin/sh
# The whole program once under valgrind memcheck, headless, with both
# pictures beside it: a typed line, then the four keys. Any memory error or
# definite leak fails the run, and so does any status but 0.
#     memcheck_run.sh PROGRAM
program=$1
folder=$(mktemp -d /tmp/ecc16-memcheck-XXXXXX) || exit 1
trap 'rm -rf "$folder"' EXIT
printf 'Ab\nabcd' > "$folder/input"
cd "$(dirname "$program")" || exit 1
for picture in hubble.pcx splash.pcx; do
  [ -f "$picture" ] || { echo "$picture is missing beside the program"; exit 1; }
done
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 900 \
  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
  --track-origins=yes "$program" < "$folder/input" > "$folder/output" 2> "$folder/errors"
status=$?
if [ "$status" -ne 0 ] || [ -s "$folder/errors" ]; then
  echo "status $status"
  cat "$folder/errors"
  exit 1
fi
grep -q 'Chaine apres correction: Ab' "$folder/output" || {
  echo "the text demonstration did not run to its end"
  exit 1
}
