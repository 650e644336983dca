# Benchmark of a streamed Ask answer: the model's main-thread work per delta while a 2,000-token
# answer streams in 10-character pieces into a 200-message conversation. ctest runs only its
# small checked "--smoke" case; the benchmark runs by hand:
#   <build>/bench/bench_askstream
if(benchmark_FOUND AND TARGET tovrin_chat AND NOT TARGET bench_askstream)
  qt_add_executable(bench_askstream ${CMAKE_CURRENT_LIST_DIR}/bench_askstream.cpp)
  target_link_libraries(bench_askstream PRIVATE tovrin_chat benchmark::benchmark Qt6::Test)
  set_target_properties(bench_askstream PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_askstream_smoke COMMAND bench_askstream --smoke)
  set_tests_properties(bench_askstream_smoke PROPERTIES LABELS bench TIMEOUT 120)
endif()
