#!/bin/sh
# Fails when files of the hosted platform (the modelled PC and a real
# platform's libraries) call each other in a circle. Each object's
# undefined symbols are matched with the object that defines them; a file
# that reaches itself through those calls is named, as library/file.
[ $# -gt 0 ] || { echo "no object files given"; exit 2; }
for object in "$@"; do
  [ -f "$object" ] || { echo "$object: no such object file"; exit 2; }
done
for object in "$@"; do
  file=$(basename "$(dirname "$object")" .dir)/$(basename "$object" .o)
  nm --defined-only "$object" | awk -v file="$file" '$2 ~ /^[TDBRVW]$/ { print "defines", $3, file }'
  nm --undefined-only "$object" | awk -v file="$file" '{ print "uses", $NF, file }'
done | awk '
  $1 == "defines" { definer[$2] = $3 }
  $1 == "uses" { symbol[NR] = $2; user[NR] = $3 }
  END {
    for (k in symbol)
      if ((symbol[k] in definer) && definer[symbol[k]] != user[k]) calls[user[k], definer[symbol[k]]] = 1
    do {
      grown = 0
      for (first in calls) {
        split(first, ab, SUBSEP)
        for (second in calls) {
          split(second, cd, SUBSEP)
          if (ab[2] == cd[1] && !((ab[1], cd[2]) in calls)) { found[ab[1], cd[2]] = 1; grown = 1 }
        }
      }
      for (pair in found) calls[pair] = 1
      split("", found)
    } while (grown)
    circle = 0
    for (pair in calls) {
      split(pair, ab, SUBSEP)
      if (ab[1] == ab[2]) { print ab[1] ": calls itself through other files"; circle = 1 }
    }
    exit circle
  }'
