# End-to-end tests of this folder start the real local backend: build it first.
foreach(test_name IN ITEMS tst_sessionask_e2e)
  if(TARGET ${test_name})
    add_dependencies(${test_name} tovrin-localbackend)
  endif()
endforeach()
