# Benchmark of the recording mixdown and track writing (run by hand, not by ctest):
#   <build>/bench/bench_mixdown
if(benchmark_FOUND AND TARGET tovrin_recorder)
  qt_add_executable(bench_mixdown ${CMAKE_CURRENT_LIST_DIR}/bench_mixdown.cpp)
  target_link_libraries(bench_mixdown PRIVATE tovrin_recorder benchmark::benchmark)
  set_target_properties(bench_mixdown PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
