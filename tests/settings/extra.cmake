# The legal view test drives a real web engine, loading the web view module the way the
# application does, from its import path.
if(TARGET tst_settingslegalview)
  add_dependencies(tst_settingslegalview tovrin_webview)
  set_tests_properties(tst_settingslegalview PROPERTIES TIMEOUT 240)
endif()
