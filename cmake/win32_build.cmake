# The Windows cross build. Only the layers that need no library beyond the C++ runtime
# are built here: base, the platform interfaces and the Win32 back-end, with their tests.
# GoogleTest is compiled from Debian's source tree, since Debian ships no MinGW build.
add_subdirectory(src/base)

add_library(kestrix_platform INTERFACE)
target_link_libraries(kestrix_platform INTERFACE kestrix_base)
add_subdirectory(src/platform/win32)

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
    target_link_options(${name} PRIVATE -static)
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
endif()
