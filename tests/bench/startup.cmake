# Start-up benchmark: the real tovrin binary against references that do the same jobs plainly
# (a tray window; a list of the same saved sessions), exec to the first frame. ctest runs one checked run of each ("--smoke", no timing check); the benchmark
# itself runs by hand:
#   scripts/with-test-services <build>/bench/bench_startup [--runs N]
if(TARGET tovrin AND TARGET tovrin_app AND NOT TARGET bench_startup)
  qt_add_executable(startup_reference ${CMAKE_CURRENT_LIST_DIR}/startup_reference.cpp
    ${CMAKE_SOURCE_DIR}/src/app/FirstFrame.cpp ${CMAKE_SOURCE_DIR}/src/platform/SceneGraph.cpp)
  target_include_directories(startup_reference PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(startup_reference PRIVATE Qt6::Widgets Qt6::Quick Qt6::QuickControls2)
  set_target_properties(startup_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

  qt_add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
  target_link_libraries(bench_startup PRIVATE tovrin_account tovrin_backend tovrin_platform)
  target_compile_definitions(bench_startup PRIVATE
    TOVRIN_APP="$<TARGET_FILE:tovrin>" TOVRIN_APP_MAIN="$<TARGET_FILE:tovrin>" STARTUP_REFERENCE="$<TARGET_FILE:startup_reference>"
    TOVRIN_SECRETS="$<TARGET_FILE:tovrin_secrets>")
  set_target_properties(bench_startup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench_startup tovrin startup_reference)
  add_test(NAME bench_startup_smoke COMMAND bench_startup --smoke)
  set_tests_properties(bench_startup_smoke PROPERTIES LABELS bench TIMEOUT 300)
  # The startup list's sections go where the default script puts their kind: no read-only data
  # in the code's executable segment.
  add_test(NAME startup_code_segments COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/check-segments.py $<TARGET_FILE:tovrin>)
  set_tests_properties(startup_code_segments PROPERTIES LABELS bench TIMEOUT 60)
  # The page faults scripts/order-startup-code records are read back into sections of the link.
  add_test(NAME startup_code_faults COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/check-fault-recording.py
    $<TARGET_FILE:bench_startup> $<TARGET_FILE:tovrin> ${CMAKE_BINARY_DIR}/tovrin-app.map)
  set_tests_properties(startup_code_faults PROPERTIES LABELS bench TIMEOUT 300)
endif()
