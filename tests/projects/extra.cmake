# The shared-project road runs against the local backend binary.
if(TARGET tst_projectlinks_e2e)
  add_dependencies(tst_projectlinks_e2e tovrin-localbackend)
endif()
