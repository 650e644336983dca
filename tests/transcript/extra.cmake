# Naming speakers end to end runs the local backend binary.
if(TARGET tst_transcript_e2e)
  add_dependencies(tst_transcript_e2e tovrin-localbackend)
endif()
