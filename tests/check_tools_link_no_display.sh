#!/bin/sh
# Fails when a tool named needs a display's library (SDL, terminfo): the
# tools link the core and the modelled PC over Linux's console and files.
[ $# -gt 0 ] || { echo "no program given"; exit 2; }
status=0
for program in "$@"; do
  needed=$(readelf -d "$program") || { echo "$program: not a program"; exit 2; }
  if printf '%s\n' "$needed" | grep -E 'NEEDED.*\[lib(SDL|tinfo|ncurses)'; then
    echo "$program: links a display's library"
    status=1
  fi
done
exit $status
