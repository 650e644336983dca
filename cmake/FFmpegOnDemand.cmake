# The executable loads FFmpeg, libpulse and libheif on first use: the stand-ins in
# src/platform/ondemand satisfy every call it makes into them, so with --as-needed those libraries
# (and the codec libraries they pull in) stay out of the start-up link. Tests and benchmarks link
# them directly.
target_sources(tovrin PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/ondemand/FFmpegOnDemand.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ondemand/PulseOnDemand.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ondemand/HeifOnDemand.cpp)
target_include_directories(tovrin PRIVATE ${HEIF_INCLUDE_DIRS})
# The executable's relative relocations in the packed form (glibc 2.36): a table of some 10 KiB
# instead of 500 KiB read and held at every start.
target_link_options(tovrin PRIVATE -Wl,--as-needed -Wl,-z,pack-relative-relocs)
target_link_libraries(tovrin PRIVATE ${CMAKE_DL_LIBS})
