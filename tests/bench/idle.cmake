# Idle CPU benchmark: the real tovrin binary signed in to tovrin-localbackend's demo account,
# left alone. It runs only by hand, on a display (see docs/performance.md, "Idle"):
#   scripts/with-test-services xvfb-run -a <build>/bench/bench_idle [--app <binary>] [--seconds N]
if(TARGET tovrin AND TARGET tovrin-localbackend AND NOT TARGET bench_idle)
  qt_add_executable(bench_idle ${CMAKE_CURRENT_LIST_DIR}/bench_idle.cpp)
  target_link_libraries(bench_idle PRIVATE tovrin_account tovrin_platform Qt6::Gui Qt6::Network)
  target_compile_definitions(bench_idle PRIVATE
    TOVRIN_APP="$<TARGET_FILE:tovrin>" TOVRIN_LOCALBACKEND="$<TARGET_FILE:tovrin-localbackend>")
  set_target_properties(bench_idle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench_idle tovrin tovrin-localbackend)
endif()
