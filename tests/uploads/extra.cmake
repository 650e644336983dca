# The end-to-end save runs against the local backend binary.
if(TARGET tst_appmodel_e2e)
  add_dependencies(tst_appmodel_e2e tovrin-localbackend)
endif()
# The unsaved recordings card, end to end: against the local backend binary.
if(TARGET tst_unsavedcard_e2e)
  add_dependencies(tst_unsavedcard_e2e tovrin-localbackend)
endif()
# The streaming of in-window recordings runs against the local backend binary.
if(TARGET tst_progressivecapture_e2e)
  add_dependencies(tst_progressivecapture_e2e tovrin-localbackend)
endif()
