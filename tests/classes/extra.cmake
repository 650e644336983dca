# tst_classseries_e2e: the class road against the real local backend.
if(TARGET tst_classseries_e2e)
  add_dependencies(tst_classseries_e2e tovrin-localbackend)
endif()

# The lecture materials end-to-end test runs the local backend binary.
if(TARGET tst_lectureresources_e2e)
  add_dependencies(tst_lectureresources_e2e tovrin-localbackend)
endif()

# The flashcards and practice end-to-end test runs the local backend binary.
if(TARGET tst_lecturestudy_e2e)
  add_dependencies(tst_lecturestudy_e2e tovrin-localbackend)
endif()
# The reader's end-to-end test runs the local backend binary.
if(TARGET tst_lecturereader_e2e)
  add_dependencies(tst_lecturereader_e2e tovrin-localbackend)
endif()
