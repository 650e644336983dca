# The installed tree: `cmake --install` into a temporary prefix, then what a distribution and the
# desktop check (check-install.sh). It needs everything that installs to be built.
add_test(NAME install_tree
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_tree PROPERTIES LABELS install TIMEOUT 300)
# The Debian package: built with CPack into a temporary folder, and lintian finds no error in it.
add_test(NAME package_lintian
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_lintian PROPERTIES LABELS install TIMEOUT 300)
