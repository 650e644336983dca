# The end-to-end account test starts the real local backend: build it first.
if(TARGET tst_accountstore_e2e)
  add_dependencies(tst_accountstore_e2e tovrin-localbackend)
endif()
if(TARGET tst_accountpages_e2e)
  add_dependencies(tst_accountpages_e2e tovrin-localbackend)
endif()
