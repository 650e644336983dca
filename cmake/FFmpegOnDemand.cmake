# The executable loads FFmpeg on first use: the stand-ins in src/platform/ondemand satisfy every
# FFmpeg call it makes, so with --as-needed the FFmpeg libraries (and the codec libraries they
# pull in) stay out of the start-up link. Tests and benchmarks link FFmpeg directly.
target_sources(tovrin PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/ondemand/FFmpegOnDemand.cpp)
target_link_options(tovrin PRIVATE -Wl,--as-needed)
target_link_libraries(tovrin PRIVATE ${CMAKE_DL_LIBS})
