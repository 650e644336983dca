# The Ask screen while an answer streams: CPU per delta and each frame's work, drawn offscreen.
# It links like a screens test of the chat area (the areas it needs and their QML modules come
# with the tests' own linking below). ctest runs only its small checked "--smoke" case; the
# measurement runs by hand:
#   <build>/bench/bench_askscreen
if(TARGET tovrin_chat AND NOT TARGET bench_askscreen)
  qt_add_executable(bench_askscreen ${CMAKE_CURRENT_LIST_DIR}/bench_askscreen.cpp)
  set_property(TARGET bench_askscreen PROPERTY TOVRIN_TEST_AREAS chat)
  list(APPEND all_tests bench_askscreen)
  target_include_directories(bench_askscreen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(bench_askscreen PRIVATE tovrin_testsupport Qt6::Test)
  target_link_options(bench_askscreen PRIVATE "LINKER:--compress-debug-sections=zlib")
  set_target_properties(bench_askscreen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_askscreen_smoke COMMAND bench_askscreen --smoke)
  set_tests_properties(bench_askscreen_smoke PROPERTIES LABELS bench TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endif()
