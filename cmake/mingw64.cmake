# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KESTRIX_MINGW_TRIPLE x86_64-w64-mingw32)
# Wine's 64-bit loader, so that no 32-bit loader has to hand each program on to it.
set(KESTRIX_WINE_LOADER wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_toolchain.cmake)
