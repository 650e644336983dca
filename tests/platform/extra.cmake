# The secret store test also checks the session store that keeps its tokens there.
# It starts the Secret Service helper as built.
if(TARGET tst_secretstore)
  tovrin_test_uses(tst_secretstore backend)
  add_dependencies(tst_secretstore tovrin_secrets)
  target_compile_definitions(tst_secretstore PRIVATE TOVRIN_SECRET_HELPER="$<TARGET_FILE:tovrin_secrets>")
endif()
# The launch test starts the launcher itself.
if(TARGET tst_launch)
  add_dependencies(tst_launch tovrin_launcher)
  target_compile_definitions(tst_launch PRIVATE TOVRIN_LAUNCHER="$<TARGET_FILE:tovrin_launcher>")
endif()
