# What the two Windows cross builds share. The flavour's toolchain file sets
# KESTRIX_MINGW_TRIPLE, CMAKE_SYSTEM_PROCESSOR and KESTRIX_WINE_LOADER (the Wine program that
# runs its programs), then includes this file. Debian's -posix compilers are the ones whose
# libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KESTRIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRIX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine; CTest and test discovery go through it.
find_program(KESTRIX_WINE NAMES ${KESTRIX_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT KESTRIX_WINE)
  find_program(KESTRIX_WINE NAMES wine)
endif()
# Debian's Wine has no preloader to keep the addresses Windows programs need free; with a
# random heap start a 64-bit program at times fails to start ("failed to map the shared
# user data"). Without address randomisation (setarch -R) its heap never reaches them.
find_program(KESTRIX_SETARCH setarch)
if(KESTRIX_WINE AND KESTRIX_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRIX_SETARCH} -R ${KESTRIX_WINE})
elseif(KESTRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRIX_WINE})
endif()
