# The secret store test also checks the session store that keeps its tokens there.
if(TARGET tst_secretstore)
  tovrin_test_uses(tst_secretstore backend)
endif()
