# The table of disc formats and the stream ids the tool and the
# conformance modules share.
vetro_add_gtest(vetro_formats_tests formats/formats_test.cpp)
target_link_libraries(vetro_formats_tests PRIVATE vetro_formats)
