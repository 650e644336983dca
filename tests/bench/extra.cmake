# Benchmark of decoding a session list (tovrin_backend). Built with the tests; ctest runs only
# its small checked list ("--smoke"). The benchmark itself runs by hand:
#   <build>/bench/bench_sessiondecode
if(benchmark_FOUND AND TARGET tovrin_backend)
  qt_add_executable(bench_sessiondecode ${CMAKE_CURRENT_LIST_DIR}/bench_sessiondecode.cpp)
  target_link_libraries(bench_sessiondecode PRIVATE tovrin_backend benchmark::benchmark)
  set_target_properties(bench_sessiondecode PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_sessiondecode_smoke COMMAND bench_sessiondecode --smoke)
  set_tests_properties(bench_sessiondecode_smoke PROPERTIES LABELS bench TIMEOUT 120)
endif()
# The list model benchmark, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/listmodel.cmake)
# The start-up benchmark, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/startup.cmake)
# The streamed Ask answer benchmark, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/askstream.cmake)
# The transcript benchmark, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/transcript.cmake)
# The streamed Ask answer on screen, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/askscreen.cmake)
# The sessions page benchmark, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/sessionslist.cmake)
# The idle CPU benchmark, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/idle.cmake)
# The sessions page on screen, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/sessionsscreen.cmake)
# The first opening of what the home screen makes on demand, in its own file.
include(${CMAKE_CURRENT_LIST_DIR}/firstopen.cmake)
