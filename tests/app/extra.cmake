# The single-instance test runs the real application binary.
if(TARGET tst_singleinstance)
  add_dependencies(tst_singleinstance tovrin)
  set_tests_properties(tst_singleinstance PROPERTIES TIMEOUT 180)
endif()
# The inbox's end-to-end test starts the real local backend.
if(TARGET tst_inbox_e2e)
  add_dependencies(tst_inbox_e2e tovrin-localbackend)
endif()
