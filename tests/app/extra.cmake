# The single-instance test runs the real application binary.
if(TARGET tst_singleinstance)
  add_dependencies(tst_singleinstance tovrin)
  set_tests_properties(tst_singleinstance PROPERTIES TIMEOUT 180)
endif()
# The quit test records the test sound server's microphone; the capture tests play into and
# switch the same devices, so the two take the sound server in turn.
if(TARGET tst_quit)
  set_tests_properties(tst_quit PROPERTIES RESOURCE_LOCK sound-server)
  set_property(TEST tst_quit APPEND PROPERTY LABELS realaudio)
  function(tovrin_lock_capture_test)
    if(TEST tst_capture)
      set_tests_properties(tst_capture PROPERTIES RESOURCE_LOCK sound-server)
    endif()
  endfunction()
  cmake_language(DEFER CALL tovrin_lock_capture_test)
endif()
# The shell's delete test starts the real local backend.
if(TARGET tst_shelldelete_e2e)
  add_dependencies(tst_shelldelete_e2e tovrin-localbackend)
endif()
# The live channel's end-to-end test starts the real local backend.
if(TARGET tst_liveaccount_e2e)
  add_dependencies(tst_liveaccount_e2e tovrin-localbackend)
endif()
# The needs-attention end-to-end test starts the real local backend.
if(TARGET tst_homeattention_e2e)
  add_dependencies(tst_homeattention_e2e tovrin-localbackend)
endif()
# The home capture's end-to-end test starts the real local backend.
if(TARGET tst_homecapture_e2e)
  add_dependencies(tst_homecapture_e2e tovrin-localbackend)
endif()
# The tour walks the composed window against the real local backend, opens the web views and
# records from the test sound server's microphone, so it takes the sound server in turn.
if(TARGET tst_tour)
  add_dependencies(tst_tour tovrin-localbackend tovrin_webview)
  target_link_libraries(tst_tour PRIVATE Qt6::Widgets)
  set_tests_properties(tst_tour PROPERTIES TIMEOUT 300 RESOURCE_LOCK sound-server)
endif()
# A crash on the tour ends the test at once: Qt's stack dump can hang in a corrupted heap.
if(TEST tst_tour)
  set_property(TEST tst_tour APPEND PROPERTY ENVIRONMENT QTEST_DISABLE_STACK_DUMP=1)
endif()
# The live appearance test runs a stand-in desktop portal in a process of its own.
qt_add_executable(tovrin-fake-settings-portal ${CMAKE_CURRENT_LIST_DIR}/../support/fake-portal/FakeSettingsPortal.cpp)
target_link_libraries(tovrin-fake-settings-portal PRIVATE Qt6::Core Qt6::DBus)
if(TARGET tst_liveappearance)
  add_dependencies(tst_liveappearance tovrin-fake-settings-portal)
  target_compile_definitions(tst_liveappearance PRIVATE
    TOVRIN_FAKE_SETTINGS_PORTAL="$<TARGET_FILE:tovrin-fake-settings-portal>")
endif()
# The dashboard's pictures are compared with their SVGs drawn by the test itself.
if(TARGET tst_homedashboardscreens)
  target_link_libraries(tst_homedashboardscreens PRIVATE Qt6::Svg)
endif()
# The start test runs the real program against the real local backend, on a headless weston and
# at every scale factor. It stores the demo account's tokens in the Secret Service, as the
# start-up benchmark's smoke run stores its own under the same names: the two take them in turn.
if(TARGET tst_startseats)
  add_dependencies(tst_startseats tovrin tovrin-localbackend)
  target_compile_definitions(tst_startseats PRIVATE TOVRIN_APP="$<TARGET_FILE:tovrin>")
  set_tests_properties(tst_startseats PROPERTIES TIMEOUT 600 RESOURCE_LOCK account-tokens)
  function(tovrin_lock_startup_tokens)
    if(TEST bench_startup_smoke)
      set_property(TEST bench_startup_smoke APPEND PROPERTY RESOURCE_LOCK account-tokens)
    endif()
  endfunction()
  cmake_language(DEFER CALL tovrin_lock_startup_tokens)
endif()
