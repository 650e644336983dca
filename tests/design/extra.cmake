# The renderer test drives a real web engine; give it more time on a slow machine.
if(TARGET tst_chatrenderer)
  target_link_libraries(tst_chatrenderer PRIVATE Qt6::WebEngineQuick)
  set_tests_properties(tst_chatrenderer PROPERTIES TIMEOUT 240)
endif()
