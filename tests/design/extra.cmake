# The renderer test drives a real web engine; give it more time on a slow machine.
if(TARGET tst_chatrenderer)
  # It loads the web view module the way the application does, from its import path.
  add_dependencies(tst_chatrenderer tovrin_webview)
  target_compile_definitions(tst_chatrenderer PRIVATE TOVRIN_ONDEMAND_QML_DIR="${TOVRIN_ONDEMAND_QML_DIR}")
  set_tests_properties(tst_chatrenderer PROPERTIES TIMEOUT 240)
endif()
