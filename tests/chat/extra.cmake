# End-to-end tests of this folder start the real local backend: build it first.
foreach(test_name IN ITEMS tst_sessionask_e2e tst_attachmentroutes_e2e tst_discussion_e2e)
  if(TARGET ${test_name})
    add_dependencies(${test_name} tovrin-localbackend)
  endif()
endforeach()
# The project timeline tabs' end-to-end test starts the real local backend: build it first.
if(TARGET tst_projecttimeline_e2e)
  add_dependencies(tst_projecttimeline_e2e tovrin-localbackend)
endif()

# The project Ask chat's end-to-end test starts the real local backend.
if(TARGET tst_projectask_e2e)
  add_dependencies(tst_projectask_e2e tovrin-localbackend)
endif()

# The project screen's Ask chat, files tab and discussion are the projects area's; their tests
# stay beside the chat tests they share fixtures with.
foreach(test_name IN ITEMS tst_projectask tst_projectask_e2e tst_projectaskrules tst_projectchatscreens
                           tst_projectfilescontent tst_projectfilescontentscreens tst_projecttimeline_e2e
                           tst_discussion_e2e tst_discussionscreens tst_discussionthread)
  if(TARGET ${test_name})
    tovrin_test_uses(${test_name} projects)
  endif()
endforeach()
