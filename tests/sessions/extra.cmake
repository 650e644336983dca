# The session screen's end-to-end test starts the real local backend.
if(TARGET tst_sessiondetail_e2e)
  add_dependencies(tst_sessiondetail_e2e tovrin-localbackend)
endif()
