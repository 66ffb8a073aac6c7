# Toolchain for the DOS program: Debian's g++ emitting 16-bit real-mode
# code for a 386 (-m16: 32-bit instructions with operand and address size
# prefixes, so pointers are 32-bit offsets from DS), freestanding, linked by
# platform/dos/com.ld into a flat .COM image loaded at offset 100h.
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-386.cmake
#   cmake --build build-dos        # writes build-dos/ECC16.COM
#
# It leaves out every hosted library: the DOS platform supplies the few
# routines gcc may call (memcpy, memset, memmove, memcmp).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ECC16_TARGET_DOS ON CACHE BOOL "Build the DOS .COM instead of the Linux program" FORCE)

find_program(ECC16_DOS_CXX NAMES g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${ECC16_DOS_CXX})
set(CMAKE_ASM_COMPILER ${ECC16_DOS_CXX})
find_program(CMAKE_OBJCOPY NAMES objcopy REQUIRED)

# A test executable cannot link without the program's own start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# gcc's inline block moves and fills (rep movs/stos) address with SI and DI
# alone under -m16, which is wrong for the work area above 64 KB: every
# block operation goes through the platform's memcpy and memset instead.
set(ECC16_DOS_CPU_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -mstringop-strategy=libcall")
set(CMAKE_CXX_FLAGS_INIT
  "${ECC16_DOS_CPU_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-stack-protector -fno-strict-aliasing")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-Os -g")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,--orphan-handling=error")
