#!/bin/sh
# Installs what is missing, builds the DOS program (build-dos/ECC16.COM and
# its two pictures) and runs it in DOSBox, in a window, on an emulated
# processor about as fast as a 386DX at 33 MHz. DOSBox closes at the end of
# the run. --fast runs the emulated processor as fast as this machine can.
cd "$(dirname "$0")/.." || exit 1
. scripts/packages.sh
ecc16_install $ECC16_RUN_PACKAGES dosbox
cycles="fixed 7000"
[ "${1:-}" = "--fast" ] && cycles=max
cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-386.cmake >/dev/null &&
  cmake --build build-dos -j"$(nproc)" >/dev/null || exit 1
exec dosbox -noconsole -c "cycles $cycles" -c "mount c \"$(pwd)/build-dos\"" -c "c:" \
  -c "ECC16.COM" -c "exit"
