# The session screen's end-to-end test starts the real local backend.
if(TARGET tst_sessiondetail_e2e)
  add_dependencies(tst_sessiondetail_e2e tovrin-localbackend)
endif()
# The deadline checklist's sync runs against the local backend binary.
if(TARGET tst_deadlinesync_e2e)
  add_dependencies(tst_deadlinesync_e2e tovrin-localbackend)
endif()
# The end-to-end lecture test runs the real local backend.
if(TARGET tst_sessionlecture_e2e)
  add_dependencies(tst_sessionlecture_e2e tovrin-localbackend)
endif()
# The capture progress card follows a job of the local backend binary.
if(TARGET tst_captureprogress_e2e)
  add_dependencies(tst_captureprogress_e2e tovrin-localbackend)
endif()
# The sessions page's end-to-end test runs the local backend binary.
if(TARGET tst_sessionslist_e2e)
  add_dependencies(tst_sessionslist_e2e tovrin-localbackend)
endif()
