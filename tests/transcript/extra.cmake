# Naming speakers end to end runs the local backend binary.
if(TARGET tst_transcript_e2e)
  add_dependencies(tst_transcript_e2e tovrin-localbackend)
endif()
# The transcript tab is drawn inside the session screen it belongs to.
if(TARGET tst_transcriptscreens)
  tovrin_test_uses(tst_transcriptscreens sessions)
endif()
