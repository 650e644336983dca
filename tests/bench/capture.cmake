# Benchmark of the capture path: conversion to mono, resampling and track writing per second of
# audio (run by hand, not by ctest):
#   <build>/bench/bench_capture
if(benchmark_FOUND AND TARGET tovrin_recorder AND NOT TARGET bench_capture)
  qt_add_executable(bench_capture ${CMAKE_CURRENT_LIST_DIR}/bench_capture.cpp)
  target_link_libraries(bench_capture PRIVATE tovrin_recorder benchmark::benchmark)
  set_target_properties(bench_capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
