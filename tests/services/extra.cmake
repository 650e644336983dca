# The icons are drawn at 1x (the test as globbed), 1.5x and 2x.
if(TARGET tst_iconscale)
  foreach(scale 1.5 2)
    add_test(NAME tst_iconscale_${scale}x COMMAND tst_iconscale)
    set_tests_properties(tst_iconscale_${scale}x PROPERTIES LABELS services TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_SCALE_FACTOR=${scale}")
  endforeach()
endif()
# The inbox's end-to-end test starts the real local backend.
if(TARGET tst_inbox_e2e)
  add_dependencies(tst_inbox_e2e tovrin-localbackend)
endif()
# The inbox views include the notification settings page the bell leads to.
if(TARGET tst_inboxviews)
  tovrin_test_uses(tst_inboxviews settings)
endif()
