# share/<id>/bundle.ini: the application's version keys, found from the executable as
# ../share/<id>/bundle.ini in the build folder and installed alike. The short version is the
# project version; the build number, which the backend's minimum-build gate compares, is
# TOVRIN_BUILD_NUMBER (by default the number of commits of this checkout, fixed at configure
# time; 1 without git).
if(NOT DEFINED TOVRIN_BUILD_NUMBER)
  set(count 1)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE git_count OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND git_count MATCHES "^[0-9]+$")
      set(count ${git_count})
    endif()
  endif()
  set(TOVRIN_BUILD_NUMBER ${count} CACHE STRING "Build number written to bundle.ini as CFBundleVersion")
endif()
if(NOT TOVRIN_BUILD_NUMBER MATCHES "^[0-9]+$")
  message(FATAL_ERROR "TOVRIN_BUILD_NUMBER must be a whole number, not \"${TOVRIN_BUILD_NUMBER}\"")
endif()

# Only the version keys: the service keys come from the environment here.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/share/${TOVRIN_APP_ID}/bundle.ini CONTENT
"CFBundleShortVersionString=${PROJECT_VERSION}
CFBundleVersion=${TOVRIN_BUILD_NUMBER}
")
install(FILES ${CMAKE_BINARY_DIR}/share/${TOVRIN_APP_ID}/bundle.ini DESTINATION share/${TOVRIN_APP_ID})
