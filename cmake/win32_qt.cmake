# The Qt of the Windows build: the prefix that scripts/build-win32-qt made for the
# flavour (KESTRIX_WIN32_QT), found through the host's moc, rcc and uic. Defines
# kestrix_deploy_qt, which lays out beside a Qt program what it needs on a system without
# Qt: Qt's DLLs, the platform and style plug-ins, and the MinGW runtime DLLs that Qt's
# DLLs link.
if(NOT EXISTS ${KESTRIX_WIN32_QT}/.complete)
  message(FATAL_ERROR "No finished Qt in ${KESTRIX_WIN32_QT}: run scripts/build-win32-qt "
                      "first (make test-win32 does).")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${KESTRIX_WIN32_QT})
list(APPEND CMAKE_PREFIX_PATH ${KESTRIX_WIN32_QT})
set(QT_HOST_PATH /usr CACHE PATH "The host Qt, whose tools the cross build runs")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH
    "The host Qt's CMake packages")

# The runtime of Debian's MinGW: libstdc++, libgcc (SEH unwinding in 64-bit, DWARF in
# 32-bit) and winpthreads.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(gcc_runtime libgcc_s_seh-1.dll)
else()
  set(gcc_runtime libgcc_s_dw2-1.dll)
endif()
set(KESTRIX_MINGW_DLLS "")
foreach(dll libstdc++-6.dll ${gcc_runtime} libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  list(APPEND KESTRIX_MINGW_DLLS ${path})
endforeach()

set(qt ${KESTRIX_WIN32_QT})
set(KESTRIX_QT_DLLS ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll)

# TARGET's folder gets the DLLs after each link (called where TARGET is made). TEST: also
# QtTest and the offscreen platform, for test programs. PROGRAM: a window program, in a
# folder of its own, build/mingwNN/kestrix, that a user can copy and run (make
# dist-windows packs it).
function(kestrix_deploy_qt target)
  cmake_parse_arguments(D "TEST;PROGRAM" "" "" ${ARGN})
  if(D_PROGRAM)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/kestrix)
  endif()
  set(dlls ${KESTRIX_QT_DLLS} ${KESTRIX_MINGW_DLLS})
  set(platforms ${qt}/plugins/platforms/qwindows.dll)
  if(D_TEST)
    list(APPEND dlls ${qt}/bin/Qt6Test.dll)
    list(APPEND platforms ${qt}/plugins/platforms/qoffscreen.dll)
  endif()
  set(dir $<TARGET_FILE_DIR:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/platforms ${dir}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls} ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${platforms} ${dir}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${qt}/plugins/styles/qwindowsvistastyle.dll ${dir}/styles
    VERBATIM)
endfunction()
