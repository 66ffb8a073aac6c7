# Toolchain for the web page: Debian's emscripten (em++ with its own clang
# and binaryen; its library cache is prebuilt, so nothing is downloaded).
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/web.cmake
#   cmake --build build-web     # build-web/page: index.html, ecc16.js, ecc16.wasm, pictures
#
# scripts/build-web.sh DIR does both, with the pictures of a native build.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ECC16_TARGET_WEB ON CACHE BOOL "Build the web page instead of the Linux program" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-O2")
