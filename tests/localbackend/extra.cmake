# The local backend's own test also runs its row store in-process, and needs the binary built.
if(TARGET tst_localbackend)
  target_link_libraries(tst_localbackend PRIVATE tovrin_localbackend_objects)
  add_dependencies(tst_localbackend tovrin-localbackend)
endif()
if(TARGET tst_localbackend_sidebar)
  add_dependencies(tst_localbackend_sidebar tovrin-localbackend)
endif()
