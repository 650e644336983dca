# The meetings store's test starts the real local backend.
if(TARGET tst_upcomingmeetings)
  add_dependencies(tst_upcomingmeetings tovrin-localbackend)
endif()
