# The tutor's end-to-end test drives a real web engine against the real local backend and plays
# tones into the test sound server's microphone, so it takes the sound server in turn with the
# other tests that do.
if(TARGET tst_tutorpage_e2e)
  add_dependencies(tst_tutorpage_e2e tovrin-localbackend tovrin_webview)
  target_compile_definitions(tst_tutorpage_e2e PRIVATE TOVRIN_ONDEMAND_QML_DIR="${TOVRIN_ONDEMAND_QML_DIR}")
  set_tests_properties(tst_tutorpage_e2e PROPERTIES TIMEOUT 240 RESOURCE_LOCK sound-server)
  set_property(TEST tst_tutorpage_e2e APPEND PROPERTY LABELS realaudio)
endif()
