# The secret store test also checks the session store that keeps its tokens there.
if(TARGET tst_secretstore)
  tovrin_test_uses(tst_secretstore backend)
endif()
# The PDF test reads the libraries the application loads at start.
if(TARGET tst_pdfdocument)
  add_dependencies(tst_pdfdocument tovrin)
  target_compile_definitions(tst_pdfdocument PRIVATE TOVRIN_APP_MAIN="$<TARGET_FILE:tovrin>")
endif()
# The seat test opens a window with fields, a tooltip and a menu on its own headless weston.
if(TARGET tst_waylandseat)
  target_link_libraries(tst_waylandseat PRIVATE Qt6::Quick Qt6::Qml)
endif()
