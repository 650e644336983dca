# The single-instance test runs the real application binary.
if(TARGET tst_singleinstance)
  add_dependencies(tst_singleinstance tovrin)
  set_tests_properties(tst_singleinstance PROPERTIES TIMEOUT 180)
endif()
