# The plot library: its buckets, units and writers; its numbers against
# ffprobe's reading of the probe tests' streams.
vetro_add_gtest(vetro_plot_tests plot/plot_test.cpp plot/plot_numbers_test.cpp)
target_include_directories(vetro_plot_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/probe)
target_link_libraries(vetro_plot_tests PRIVATE vetro_plot)
set_property(TEST vetro_plot_tests APPEND PROPERTY FIXTURES_REQUIRED vetro_probe_media)
set_property(TEST vetro_plot_tests APPEND PROPERTY ENVIRONMENT "VETRO_PROBE_MEDIA=${media_prefix}${probe_media}")
