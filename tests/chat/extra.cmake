# The attachment routes' test starts the real local backend: build it first.
if(TARGET tst_attachmentroutes_e2e)
  add_dependencies(tst_attachmentroutes_e2e tovrin-localbackend)
endif()
