# Benchmark of the keyed list models: a 1,000-row list applied with one row changed, and the
# session list's update after a reload of 1,000 sessions. ctest runs only its small checked
# "--smoke" case; the benchmark runs by hand:
#   <build>/bench/bench_listmodel
if(benchmark_FOUND AND TARGET tovrin_backend AND NOT TARGET bench_listmodel)
  qt_add_executable(bench_listmodel ${CMAKE_CURRENT_LIST_DIR}/bench_listmodel.cpp)
  target_link_libraries(bench_listmodel PRIVATE tovrin_backend benchmark::benchmark Qt6::Test)
  set_target_properties(bench_listmodel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_listmodel_smoke COMMAND bench_listmodel --smoke)
  set_tests_properties(bench_listmodel_smoke PROPERTIES LABELS bench TIMEOUT 120)
endif()
