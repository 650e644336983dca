# Benchmarks of the recorder's files live in tests/bench; they are built with the recorder tests.
include(${CMAKE_CURRENT_LIST_DIR}/../bench/mixdown.cmake)
# Tests on the real sound server carry the label "realaudio": scripts/test runs them once more on
# PipeWire. The restart test takes the server away for a moment, so it runs alone.
foreach(test IN ITEMS tst_capture tst_soundrestart)
  if(TARGET ${test})
    set_property(TEST ${test} APPEND PROPERTY LABELS realaudio)
  endif()
endforeach()
if(TARGET tst_soundrestart)
  set_tests_properties(tst_soundrestart PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
endif()
# The in-window recorder on the real sound server.
if(TARGET tst_levelmonitoraudio)
  set_property(TEST tst_levelmonitoraudio APPEND PROPERTY LABELS realaudio)
endif()
# It plays tones into the microphone as tst_capture does: never beside another test.
if(TARGET tst_levelmonitoraudio)
  set_tests_properties(tst_levelmonitoraudio PROPERTIES RUN_SERIAL TRUE)
endif()
# The recording screen's sign-in sheet is the account screen.
if(TARGET tst_saveroadscreens)
  tovrin_test_uses(tst_saveroadscreens account)
endif()
