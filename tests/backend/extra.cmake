# End-to-end tests of this folder start the real local backend: build it first.
foreach(test_name IN ITEMS tst_apie2e tst_contributions_e2e tst_projectstore_e2e tst_meetingsclient)
  if(TARGET ${test_name})
    add_dependencies(${test_name} tovrin-localbackend)
  endif()
endforeach()

# The program the list-cache kill test stops at each system call of a write.
if(TARGET tst_listcachekills)
  qt_add_executable(listcache_writer ${CMAKE_CURRENT_LIST_DIR}/listcache_writer.cpp)
  target_include_directories(listcache_writer PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(listcache_writer PRIVATE tovrin_backend)
  target_link_options(listcache_writer PRIVATE "LINKER:--strip-debug")
  add_dependencies(tst_listcachekills listcache_writer)
  target_compile_definitions(tst_listcachekills PRIVATE LISTCACHE_WRITER="$<TARGET_FILE:listcache_writer>")
endif()
