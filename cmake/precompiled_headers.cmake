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

# The tests' precompiled headers: gtest's, the JSON library's where the program reads
# scenarios or traces, and the window classes' and QTest's where it tests the window.
function(kestrix_precompile_test name libs)
  set(headers ${KESTRIX_TEST_HEADERS})
  if(libs MATCHES "nlohmann_json")
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if(libs MATCHES "Qt6::Test")
    list(APPEND headers ${KESTRIX_QT_HEADERS} <QTest>)
  endif()
  kestrix_precompile(${name} ${headers})
endfunction()
