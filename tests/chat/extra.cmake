# End-to-end tests of this folder start the real local backend: build it first.
foreach(test_name IN ITEMS tst_sessionask_e2e tst_attachmentroutes_e2e tst_discussion_e2e)
  if(TARGET ${test_name})
    add_dependencies(${test_name} tovrin-localbackend)
  endif()
endforeach()

# The discussion tests also drive the project screen's thread.
foreach(test_name IN ITEMS tst_discussion_e2e tst_discussionscreens tst_discussionthread)
  if(TARGET ${test_name})
    tovrin_test_uses(${test_name} projects)
  endif()
endforeach()
