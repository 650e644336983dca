# Benchmark of the sessions page with 1,000 sessions (tovrin_sessions): a search keystroke, a
# filter change, the day split and a one-session update. ctest runs only its small checked
# "--smoke" case; the benchmark runs by hand:
#   <build>/bench/bench_sessionslist
if(benchmark_FOUND AND TARGET tovrin_sessions AND NOT TARGET bench_sessionslist)
  qt_add_executable(bench_sessionslist ${CMAKE_CURRENT_LIST_DIR}/bench_sessionslist.cpp)
  target_link_libraries(bench_sessionslist PRIVATE tovrin_sessions benchmark::benchmark)
  set_target_properties(bench_sessionslist PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_sessionslist_smoke COMMAND bench_sessionslist --smoke)
  set_tests_properties(bench_sessionslist_smoke PROPERTIES LABELS bench TIMEOUT 120)
endif()
