# The shared-project road runs against the local backend binary.
if(TARGET tst_projectlinks_e2e)
  add_dependencies(tst_projectlinks_e2e tovrin-localbackend)
endif()
# The shared-project road opens its links through the application's link opener.
if(TARGET tst_projectlinks_e2e)
  tovrin_test_uses(tst_projectlinks_e2e app)
endif()
# The projects page's create flow runs against the local backend binary.
if(TARGET tst_projectspage_e2e)
  add_dependencies(tst_projectspage_e2e tovrin-localbackend)
endif()
# The asks between teammates, end to end against the local backend binary.
if(TARGET tst_teammateasks_e2e)
  add_dependencies(tst_teammateasks_e2e tovrin-localbackend)
endif()
# The Overview tab's weekly workspace: end to end against the local backend binary.
if(TARGET tst_projectweekly_e2e)
  add_dependencies(tst_projectweekly_e2e tovrin-localbackend)
endif()
# The project screen's rules read stored dates as the recent-activity store does.
if(TARGET tst_projectdetail)
  tovrin_test_uses(tst_projectdetail services)
endif()
# The project screen's membership, deletion and language writes against the local backend.
if(TARGET tst_projectmembers_e2e)
  add_dependencies(tst_projectmembers_e2e tovrin-localbackend)
endif()
# The project Ask chat and the files and timeline tabs end to end start the real local backend.
foreach(test_name IN ITEMS tst_projectchat_e2e tst_projecttimeline_e2e)
  if(TARGET ${test_name})
    add_dependencies(${test_name} tovrin-localbackend)
  endif()
endforeach()
