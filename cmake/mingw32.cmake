# Cross build for 32-bit Windows with Debian's MinGW-w64 compilers; its programs run in a
# 32-bit Wine prefix (WINEARCH=win32) under the 32-bit Wine, Debian's wine32:i386.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KESTRIX_MINGW_TRIPLE i686-w64-mingw32)
set(KESTRIX_WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_toolchain.cmake)
