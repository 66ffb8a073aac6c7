#!/bin/sh
# Fails when a core file (main/, CODE/, IO/, VGA/) includes anything but
# stdint.h, stddef.h or the project's own core and platform headers, or
# holds a preprocessor conditional; when the host's shared model of the
# PC includes a system header; and when a platform file other than an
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
# The modelled VGA and the machine clock serve every hosted platform: no
# system interface (SDL, the terminal, POSIX time) beyond wall_clock.h.
for file in platform/host/vga_model.h platform/host/vga_model.cpp platform/host/machine_clock.h \
            platform/host/machine_clock.cpp platform/host/machine_timing.h platform/host/display.h \
            platform/host/wall_clock.h platform/host/memory.cpp; do
  if grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | grep -v -e '<stdint.h>' -e '<stddef.h>' -e '"platform/'; then
    echo "$file: a system header in what every hosted platform shares"
    status=1
  fi
done
for file in $(find platform -type f | sort); do
  case "$file" in
    platform/host/entry.cpp|platform/web/entry.cpp) continue ;;
  esac
  if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(main|CODE|IO|VGA)/' "$file"; then
    echo "$file: a core header outside the entry point"
    status=1
  fi
done
exit $status
