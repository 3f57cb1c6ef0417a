# The platform-neutral tests of the layers above the platform, for the Windows cross build:
# they drive the simulated desktop, so they run under Wine as they run on Linux. Sources
# and names are those of tests/<layer>/CMakeLists.txt. Left out, because they need what
# only Linux has: the named file lock and process start tests (fork, posix_spawn), the
# real-memory tests (/proc), the program command tests (their child program is a Linux
# one), the kestrix-run tests (they start the Linux program; scripts/test-win32 runs
# kestrix-run.exe instead) and the Qt window's tests.
set(engine_libs kestrix_engine kestrix_values kestrix_platform_sim)
set(t ${PROJECT_SOURCE_DIR}/tests)

kestrix_test(kestrix_engine_tests
  SOURCES ${t}/engine/client_check_test.cpp ${t}/engine/delay_test.cpp
          ${t}/engine/messages_test.cpp ${t}/engine/runner_test.cpp ${t}/engine/scanning_test.cpp
  LIBS ${engine_libs})
kestrix_test(kestrix_engine_concurrency_tests SOURCES ${t}/engine/concurrency_test.cpp
  LIBS ${engine_libs} LABELS concurrency)
foreach(pair control_flow:control_flow set:set_command message_command:message_commands
        procedure:procedures mouse:mouse_commands get:get_command array_file:array_files
        script_control:script_control file_command:file_commands)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 source)
  kestrix_test(kestrix_${name}_tests SOURCES ${t}/engine/${source}_test.cpp LIBS ${engine_libs})
endforeach()

kestrix_test(kestrix_calc_tests SOURCES ${t}/values/calc_expression_test.cpp LIBS kestrix_values)
kestrix_test(kestrix_values_tests
  SOURCES ${t}/values/conditions_test.cpp ${t}/values/eval_word_test.cpp
          ${t}/values/reserved_words_test.cpp
  LIBS kestrix_values kestrix_platform_sim)
kestrix_test(kestrix_values_concurrency_tests SOURCES ${t}/values/cross_script_concurrency_test.cpp
  LIBS kestrix_values kestrix_platform_sim LABELS concurrency)
foreach(name function window_function file_function)
  string(REPLACE "function" "functions" source ${name})
  kestrix_test(kestrix_${name}_tests SOURCES ${t}/values/${source}_test.cpp
    LIBS kestrix_values kestrix_platform_sim)
endforeach()

kestrix_test(kestrix_inspect_tests
  SOURCES ${t}/inspect/colour_search_test.cpp ${t}/inspect/image_search_test.cpp
          ${t}/inspect/picture_files_test.cpp ${t}/inspect/pixel_search_test.cpp
  LIBS kestrix_inspect kestrix_platform_sim nlohmann_json::nlohmann_json PkgConfig::LIBJPEG)
kestrix_test(kestrix_inspect_script_tests SOURCES ${t}/inspect/inspect_script_test.cpp
  LIBS kestrix_inspect kestrix_platform_sim nlohmann_json::nlohmann_json)
kestrix_test(kestrix_memory_tests
  SOURCES ${t}/inspect/memory/memory_commands_test.cpp ${t}/inspect/memory/memory_types_test.cpp
          ${t}/inspect/memory/module_functions_test.cpp
  LIBS kestrix_inspect_memory kestrix_app_core kestrix_platform_sim)
target_include_directories(kestrix_memory_tests PRIVATE ${t}/engine ${t}/values)

kestrix_test(kestrix_input_tests
  SOURCES ${t}/input/key_names_test.cpp ${t}/input/macro_commands_test.cpp
          ${t}/input/recorder_test.cpp ${t}/input/send_test.cpp ${t}/input/sendex_test.cpp
  LIBS kestrix_input kestrix_platform_sim nlohmann_json::nlohmann_json)
kestrix_test(kestrix_input_concurrency_tests SOURCES ${t}/input/key_holders_test.cpp
  LIBS kestrix_input kestrix_platform_sim nlohmann_json::nlohmann_json LABELS concurrency)

kestrix_test(kestrix_window_tests SOURCES ${t}/window/game_client_test.cpp LIBS kestrix_game_client)
kestrix_test(kestrix_binding_tests SOURCES ${t}/window/binding_test.cpp
  LIBS kestrix_window kestrix_platform_sim)
kestrix_test(kestrix_screenshot_tests
  SOURCES ${t}/window/image_writers_test.cpp ${t}/window/printscreen_test.cpp
          ${t}/window/screenshot_test.cpp
  LIBS kestrix_window kestrix_values kestrix_platform_sim PkgConfig::LIBJPEG)

kestrix_test(kestrix_platform_tests
  SOURCES ${t}/platform/scenario_test.cpp ${t}/platform/sim_input_test.cpp
          ${t}/platform/sim_processes_test.cpp ${t}/platform/sim_screen_test.cpp
          ${t}/platform/sim_system_test.cpp ${t}/platform/sim_windows_test.cpp
          ${t}/platform/trace_test.cpp
  LIBS kestrix_platform_sim nlohmann_json::nlohmann_json)
kestrix_test(kestrix_platform_concurrency_tests SOURCES ${t}/platform/sim_concurrency_test.cpp
  LIBS kestrix_platform_sim nlohmann_json::nlohmann_json LABELS concurrency)

kestrix_test(kestrix_app_tests
  SOURCES ${t}/app/settings_ini_test.cpp ${t}/app/settings_test.cpp
          ${t}/app/headless_settings_test.cpp
  LIBS kestrix_settings kestrix_cli_core kestrix_platform_sim)

# The Windows forms of the simulated desktop's lock and program starter.
kestrix_test(kestrix_host_pieces_tests SOURCES ${t}/platform/win32/host_pieces_test.cpp
  LIBS kestrix_platform_host)

# The plug-in tests load their test plug-in DLLs through the real loader.
add_subdirectory(${t}/plugins ${CMAKE_BINARY_DIR}/tests/plugins)
# kestrix-run.exe against a game window in another process.
add_subdirectory(${t}/cli/win32 ${CMAKE_BINARY_DIR}/tests/cli/win32)
