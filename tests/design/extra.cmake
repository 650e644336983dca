# The renderer test drives a real web engine; give it more time on a slow machine.
if(TARGET tst_chatrenderer)
  # It loads the web view module the way the application does, from its import path.
  add_dependencies(tst_chatrenderer tovrin_webview)
  target_compile_definitions(tst_chatrenderer PRIVATE TOVRIN_ONDEMAND_QML_DIR="${TOVRIN_ONDEMAND_QML_DIR}")
  set_tests_properties(tst_chatrenderer PROPERTIES TIMEOUT 240)
endif()
# Every editable QML field carries its length guard; the check itself is tried on a fixture.
add_test(NAME qml_text_guards COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-text-guards.sh)
set_tests_properties(qml_text_guards PROPERTIES LABELS design TIMEOUT 60)
# The masks test draws the icons' SVGs itself to compare the program's drawing with.
if(TARGET tst_iconmasks)
  target_link_libraries(tst_iconmasks PRIVATE Qt6::Svg)
endif()
# The spinner at the fractional scale factors, drawn by the software renderer under valgrind: a
# read outside the renderer's pictures fails the run.
if(TARGET tst_spinnerscales)
  foreach(factor 1.25 1.5 1.75 2.5)
    add_test(NAME tst_spinnerscales_${factor}
      COMMAND valgrind --quiet --error-exitcode=1 --leak-check=no $<TARGET_FILE:tst_spinnerscales>)
    set_tests_properties(tst_spinnerscales_${factor} PROPERTIES LABELS design TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_SCALE_FACTOR=${factor}")
  endforeach()
endif()
# Screens and the models that hand them colours draw from the palette; the check is tried on a
# fixture.
add_test(NAME qml_colours COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-colours.sh)
set_tests_properties(qml_colours PROPERTIES LABELS design TIMEOUT 60)
# The click test plays through the real sound module, loaded as the application loads it.
if(TARGET tst_clicksound)
  add_dependencies(tst_clicksound tovrin_clicksound)
  target_link_libraries(tst_clicksound PRIVATE Qt6::Multimedia)
endif()
