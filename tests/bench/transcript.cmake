# Benchmark of the transcript tab of a 3-hour meeting (tovrin_transcript): building its rows, a
# search keystroke and a speaker filter change. ctest runs only its small checked "--smoke" case;
# the benchmark runs by hand:
#   <build>/bench/bench_transcript
if(benchmark_FOUND AND TARGET tovrin_transcript AND NOT TARGET bench_transcript)
  qt_add_executable(bench_transcript ${CMAKE_CURRENT_LIST_DIR}/bench_transcript.cpp)
  target_link_libraries(bench_transcript PRIVATE tovrin_transcript benchmark::benchmark)
  set_target_properties(bench_transcript PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_transcript_smoke COMMAND bench_transcript --smoke)
  set_tests_properties(bench_transcript_smoke PROPERTIES LABELS bench TIMEOUT 120)
endif()
