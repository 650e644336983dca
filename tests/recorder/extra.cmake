# Benchmarks of the recorder's files live in tests/bench; they are built with the recorder tests.
include(${CMAKE_CURRENT_LIST_DIR}/../bench/mixdown.cmake)
