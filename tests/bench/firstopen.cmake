# The first opening of each part the home screen makes on demand, from the click to its first
# frame, drawn offscreen. It links like a screens test of the app area. ctest runs only its
# checked "--smoke" case (each part shows); the measurement runs by hand:
#   <build>/bench/bench_firstopen [--runs N]
if(TARGET tovrin_app AND NOT TARGET bench_firstopen)
  qt_add_executable(bench_firstopen ${CMAKE_CURRENT_LIST_DIR}/bench_firstopen.cpp)
  set_property(TARGET bench_firstopen PROPERTY TOVRIN_TEST_AREAS app)
  list(APPEND all_tests bench_firstopen)
  target_include_directories(bench_firstopen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support
                             ${CMAKE_CURRENT_SOURCE_DIR}/app ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_firstopen PRIVATE tovrin_testsupport Qt6::Test)
  target_link_options(bench_firstopen PRIVATE "LINKER:--strip-debug")
  set_target_properties(bench_firstopen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_test(NAME bench_firstopen_smoke COMMAND bench_firstopen --smoke)
  set_tests_properties(bench_firstopen_smoke PROPERTIES LABELS bench TIMEOUT 180
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endif()
