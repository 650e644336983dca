# The end-to-end lecture test runs the real local backend.
if(TARGET tst_sessionlecture_e2e)
  add_dependencies(tst_sessionlecture_e2e tovrin-localbackend)
endif()
