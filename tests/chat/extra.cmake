# The discussion threads' end-to-end test runs the real local backend.
if(TARGET tst_discussion_e2e)
  add_dependencies(tst_discussion_e2e tovrin-localbackend)
endif()
