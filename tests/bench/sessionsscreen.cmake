# The sessions page on screen with 1,000 sessions: opening it and each search keystroke, as the
# main thread's CPU time, drawn offscreen. It links like a screens test of the sessions area.
# ctest runs only its small checked "--smoke" case; the measurement runs by hand:
#   <build>/bench/bench_sessionsscreen
if(TARGET tovrin_sessions AND NOT TARGET bench_sessionsscreen)
  qt_add_executable(bench_sessionsscreen ${CMAKE_CURRENT_LIST_DIR}/bench_sessionsscreen.cpp)
  set_property(TARGET bench_sessionsscreen PROPERTY TOVRIN_TEST_AREAS sessions)
  list(APPEND all_tests bench_sessionsscreen)
  target_include_directories(bench_sessionsscreen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_sessionsscreen PRIVATE tovrin_testsupport Qt6::Test)
  target_link_options(bench_sessionsscreen PRIVATE "LINKER:--compress-debug-sections=zlib")
  set_target_properties(bench_sessionsscreen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_sessionsscreen_smoke COMMAND bench_sessionsscreen --smoke)
  set_tests_properties(bench_sessionsscreen_smoke PROPERTIES LABELS bench TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endif()
