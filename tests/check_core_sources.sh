#!/bin/sh
# Fails when a core file (main/, CODE/, IO/, VGA/) includes anything but
# stdint.h, stddef.h or the project's own core and platform headers, or
# holds a preprocessor conditional; when a file of the modelled PC
# (platform/pc/) includes anything but the C and C++ standard library, the
# platform headers and its own (no SDL, termios, terminfo, POSIX or browser
# header, no file of a real platform); and when a platform file other than
# an entry point includes a core header (the platform sees the core only
# there).
cd "$1" && [ -d main ] && [ -d platform/pc ] || { echo "$1: not the source tree"; exit 2; }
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
# The headers of ISO C (C11); a C++ standard header has no extension.
iso_c='assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal stdalign
stdarg stdatomic stdbool stddef stdint stdio stdlib stdnoreturn string tgmath threads time uchar wchar wctype'
for file in platform/pc/*; do
  [ -f "$file" ] || continue
  grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
    header=$(printf '%s\n' "$line" | sed -n 's/.*[<"]\([^>"]*\)[>"].*/\1/p')
    case "$header" in
      platform/pc/*) continue ;;
      platform/*/*) echo "$file: $line (a real platform's header in the modelled PC)"; exit 1 ;;
      platform/*) continue ;;
      */*|*.*) ;;
      *) case "$line" in *'<'*) continue ;; esac ;;
    esac
    for name in $iso_c; do
      [ "$header" = "$name.h" ] && case "$line" in *'<'*) continue 2 ;; esac
    done
    echo "$file: $line (not the standard library: the modelled PC reaches the system through its platform)"
    exit 1
  done || status=1
done
for file in $(find platform -type f | sort); do
  case "$file" in
    platform/linux/entry.cpp|platform/web/entry.cpp) continue ;;
  esac
  if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(main|CODE|IO|VGA)/' "$file"; then
    echo "$file: a core header outside the entry point"
    status=1
  fi
done
exit $status
