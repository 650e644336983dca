# The legal pane's end-to-end test drives a real web engine against the real local backend.
if(TARGET tst_settingslegal_e2e)
  add_dependencies(tst_settingslegal_e2e tovrin-localbackend tovrin_webview)
  target_compile_definitions(tst_settingslegal_e2e PRIVATE TOVRIN_ONDEMAND_QML_DIR="${TOVRIN_ONDEMAND_QML_DIR}")
  set_tests_properties(tst_settingslegal_e2e PROPERTIES TIMEOUT 240)
endif()
