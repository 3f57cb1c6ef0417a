# Most of a file's compile time here is the parsing of the headers it includes: in the dev
# build, gtest's headers take about 2.5 s a file, QTest's 8 s and the window classes' 5 s,
# against a second or two for the file's own code. The programs and libraries with many
# files parse those headers once, into a precompiled header; a target with one or two files
# gains nothing from it. KESTRIX_PRECOMPILE=OFF compiles every file on its own, as a check
# that each one includes what it uses.
option(KESTRIX_PRECOMPILE "Precompile the common headers of the larger targets" ON)

set(KESTRIX_STD_HEADERS <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <thread> <vector>)
set(KESTRIX_TEST_HEADERS <gtest/gtest.h> ${KESTRIX_STD_HEADERS})
set(KESTRIX_QT_HEADERS <QApplication> <QWidget> <QMainWindow> <QAction> <QMenu> <QLabel>
    <QLineEdit> <QPushButton> <QCheckBox> <QTableWidget> <QTimer> <QBoxLayout> <QString>)

# kestrix_precompile(TARGET HEADER...): the headers are parsed once for the target's files,
# when the target has at least three of them.
function(kestrix_precompile target)
  if(NOT KESTRIX_PRECOMPILE)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)$")
  list(LENGTH sources count)
  if(count GREATER_EQUAL 3)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# A header is used precompiled only where it was compiled with the same code model, and
# the test programs that reach Qt through a library of ours are compiled with -fPIC (Qt
# asks it of whatever links it), the others are not: on Linux all of them, and the
# library that holds their shared header, take -fPIC. (Windows code is always so.)
function(kestrix_position_independent target)
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# The tests' precompiled headers. A test program with Qt or the JSON library parses those
# headers once for its own files (when it has three or more); every other test program
# takes gtest's from one precompiled header made once for all of them, by a small library
# of its own that is compiled as they are.
function(kestrix_precompile_test name libs)
  if(NOT KESTRIX_PRECOMPILE)
    return()
  endif()
  if(libs MATCHES "Qt6::Test")
    kestrix_precompile(${name} ${KESTRIX_TEST_HEADERS} ${KESTRIX_QT_HEADERS} <QTest>)
  elseif(libs MATCHES "nlohmann_json")
    kestrix_precompile(${name} ${KESTRIX_TEST_HEADERS} <nlohmann/json.hpp>)
  elseif(NOT libs MATCHES "Qt6::")
    if(NOT TARGET kestrix_test_headers)
      add_library(kestrix_test_headers STATIC ${PROJECT_SOURCE_DIR}/cmake/test_headers.cpp)
      target_link_libraries(kestrix_test_headers PRIVATE GTest::gtest)
      target_precompile_headers(kestrix_test_headers PRIVATE ${KESTRIX_TEST_HEADERS})
      kestrix_position_independent(kestrix_test_headers)
    endif()
    target_precompile_headers(${name} REUSE_FROM kestrix_test_headers)
    kestrix_position_independent(${name})
  endif()
endfunction()
