# The meetings store's test starts the real local backend.
if(TARGET tst_upcomingmeetings)
  add_dependencies(tst_upcomingmeetings tovrin-localbackend)
endif()
# Meeting detection: the real probes read the test sound server (PulseAudio and PipeWire).
if(TARGET tst_meetingprobes)
  set_property(TEST tst_meetingprobes APPEND PROPERTY LABELS realaudio)
  # It reads every recording stream of the shared sound server: another test's capture would
  # show among them.
  set_tests_properties(tst_meetingprobes PROPERTIES RUN_SERIAL TRUE)
endif()
