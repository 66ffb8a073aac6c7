#!/bin/sh
# Fails when a core file (main/, CODE/, IO/, VGA/) includes anything but
# stdint.h, stddef.h or the project's own core and platform headers, or
# holds a preprocessor conditional; and when a platform file other than an
# entry point includes a core header (the platform sees the core only
# there).
cd "$1" || exit 2
status=0
for file in main/* CODE/* IO/* VGA/*; do
  [ -f "$file" ] || continue
  grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
    case "$line" in
      *'<stdint.h>'*|*'<stddef.h>'*) ;;
      *'"main/'*|*'"CODE/'*|*'"IO/'*|*'"VGA/'*) ;;
      *'"platform/'*'/'*) echo "$file: $line (a platform's own header)"; exit 1 ;;
      *'"platform/'*) ;;
      *) echo "$file: $line"; exit 1 ;;
    esac
  done || status=1
  if grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)' "$file"; then
    echo "$file: conditional compilation in the core"
    status=1
  fi
done
for file in $(find platform -type f | sort); do
  case "$file" in
    platform/host/entry.cpp) continue ;;
  esac
  if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(main|CODE|IO|VGA)/' "$file"; then
    echo "$file: a core header outside the entry point"
    status=1
  fi
done
exit $status
