# The Windows cross build: every Qt-free layer, the Win32 back-end, the simulated desktop
# and kestrix-run, with the tests that run under Wine; the main window (kestrix.exe) and its
# tests with the Qt that KESTRIX_WIN32_QT names (scripts/build-win32-qt). The X11 back-end
# is Linux-only. PCRE2, zlib, libpng and libjpeg-turbo come static from
# scripts/build-win32-deps (Debian's source packages, built with the same compilers);
# GoogleTest is compiled from Debian's source tree. Neither has a MinGW package in Debian.
set(KESTRIX_WIN32_DEPS ${CMAKE_BINARY_DIR}/deps/prefix CACHE PATH
    "Prefix of the libraries built by scripts/build-win32-deps")
if(NOT EXISTS ${KESTRIX_WIN32_DEPS}/lib/pkgconfig/libpcre2-8.pc)
  message(FATAL_ERROR "The Windows libraries are not in ${KESTRIX_WIN32_DEPS}: "
                      "run scripts/build-win32-deps first (make test-win32 does).")
endif()
# pkg-config looks only at those libraries, and static linking needs their private needs
# (libpng's zlib) as well.
list(APPEND CMAKE_FIND_ROOT_PATH ${KESTRIX_WIN32_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${KESTRIX_WIN32_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)
# The JSON library is header-only; the script copies Debian's headers into the prefix.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${KESTRIX_WIN32_DEPS}/include)

# The Windows programs link with lld where it is installed (install-deps --win32 installs
# it); see cmake/mingw-lld/collect2 for why and how. KESTRIX_MINGW_LLD=OFF keeps GNU ld.
option(KESTRIX_MINGW_LLD "Link the Windows programs with lld" ON)
find_program(KESTRIX_LD_LLD ld.lld)
if(KESTRIX_MINGW_LLD AND KESTRIX_LD_LLD)
  add_link_options(-B${CMAKE_SOURCE_DIR}/cmake/mingw-lld/)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The 32-bit static libstdc++ names std::from_chars<int> in floating_from_chars.o also
    # in its old mangling, as a weak alias of the new one; lld 14 does not follow that
    # alias on 32-bit Windows (the leading underscore), so the alias is given to it here.
    set(old_name "__ZSt10from_charsIiENSt9enable_ifIXsrSt5__or_IIS1_IISt7is_sameINSt9remove_cvIT_E4typeEaES2_IS6_sES2_IS6_iES2_IS6_lES2_IS6_xEEES1_IIS2_IS6_hES2_IS6_tES2_IS6_jES2_IS6_mES2_IS6_yEEES2_IcS6_EEE5valueESt17from_chars_resultE4typeEPKcSP_RS4_i")
    set(new_name "__ZSt10from_charsIiENSt9enable_ifIXsrSt5__or_IJS1_IJSt7is_sameINSt9remove_cvIT_E4typeEaES2_IS6_sES2_IS6_iES2_IS6_lES2_IS6_xEEES1_IJS2_IS6_hES2_IS6_tES2_IS6_jES2_IS6_mES2_IS6_yEEES2_IcS6_EEE5valueESt17from_chars_resultE4typeEPKcSP_RS4_i")
    add_link_options("LINKER:--Xlink=/alternatename:${old_name}=${new_name}")
  endif()
endif()

set(KESTRIX_WIN32_QT "" CACHE PATH "Prefix of the Qt built by scripts/build-win32-qt; empty: no kestrix.exe")
if(KESTRIX_WIN32_QT)
  include(cmake/win32_qt.cmake)
else()
  message(STATUS "KESTRIX_WIN32_QT not set: the build has no kestrix.exe")
endif()

add_subdirectory(src/base)

add_library(kestrix_platform INTERFACE)
target_link_libraries(kestrix_platform INTERFACE kestrix_base)
add_subdirectory(src/platform/win32)

# The host pieces the simulated desktop and the plug-ins share (named locks, real child
# programs, libraries loaded at run time), in their Windows forms, under the same
# interface as the Linux ones.
add_library(kestrix_platform_host src/platform/host/win32/named_file_lock.cpp
                                  src/platform/host/win32/process_start.cpp
                                  src/platform/host/win32/dynamic_library.cpp)
target_link_libraries(kestrix_platform_host PUBLIC kestrix_platform)
add_library(kestrix_platform_posix ALIAS kestrix_platform_host)
add_subdirectory(src/platform/picture)
add_subdirectory(src/platform/sim)

add_subdirectory(src/client)
add_subdirectory(src/window)
add_subdirectory(src/engine)
add_subdirectory(src/values)
add_subdirectory(src/inspect)
add_subdirectory(src/inspect/memory)
add_subdirectory(src/input)
add_subdirectory(src/plugins)
add_subdirectory(src/app)
add_subdirectory(src/cli)
target_link_options(kestrix-run PRIVATE -static)

if(KESTRIX_BUILD_TESTS)
  set(KESTRIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KESTRIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  enable_testing()
  include(GoogleTest)
  # As tests/CMakeLists.txt's helper, except that tests are listed when CTest runs (under
  # Wine), not while building. Windows programs link their runtime statically, so they
  # run in a Wine prefix without copying DLLs beside them. DESKTOP: the tests share the
  # one desktop (z-order, foreground, screen) and run one at a time.
  function(kestrix_test name)
    cmake_parse_arguments(T "DESKTOP" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    # A program with Qt shares the runtime DLLs of Qt's, which lie beside it.
    if(T_LIBS MATCHES "kestrix_ui|Qt6::")
      kestrix_deploy_qt(${name} TEST)
    else()
      target_link_options(${name} PRIVATE -static)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    kestrix_precompile_test(${name} "${T_LIBS}")
    target_compile_definitions(${name} PRIVATE
      KESTRIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
      KESTRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(labels ${T_LABELS})
    if(NOT labels)
      set(labels unit)
    endif()
    set(lock "")
    if(T_DESKTOP)
      set(lock RESOURCE_LOCK desktop)
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${labels}" ${lock} DISCOVERY_TIMEOUT 120)
  endfunction()

  add_subdirectory(tests/base)
  add_subdirectory(tests/platform/win32)
  include(cmake/win32_tests.cmake)
  if(TARGET kestrix)
    add_subdirectory(tests/ui)
    add_subdirectory(tests/ui/win32)
  endif()
endif()
