# The documents' examples, run and compared with what the tool prints, and
# their option lists held to the tool's. The files the examples read are
# made once per build tree, as the demo makes them.
set(doc_work ${CMAKE_CURRENT_BINARY_DIR}/doc-work)
add_test(NAME vetro_doc_media COMMAND ${VETRO_BASH} ${PROJECT_SOURCE_DIR}/scripts/demo-media.sh ${doc_work}/build/demo)
set_tests_properties(vetro_doc_media PROPERTIES FIXTURES_SETUP vetro_doc_media)

file(GLOB documents CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(document IN LISTS documents)
  file(STRINGS ${document} examples REGEX "^\\$ vetro-check")
  if(NOT examples)
    continue()
  endif()
  get_filename_component(name ${document} NAME_WE)
  string(MAKE_C_IDENTIFIER ${name} name)
  # The tool's guide shows what the demo prints.
  set(demo "")
  if(name STREQUAL "vetro_check")
    set(demo -DDEMO=${PROJECT_SOURCE_DIR}/scripts/demo.sh)
  endif()
  add_test(NAME vetro_doc_examples_${name}
    COMMAND ${CMAKE_COMMAND} -DDOC=${document} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator}
            -DWORK=${doc_work} ${demo}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/run_examples.cmake)
  set_property(TEST vetro_doc_examples_${name} APPEND PROPERTY FIXTURES_REQUIRED vetro_doc_media)
  vetro_test_environment(vetro_doc_examples_${name})
endforeach()

add_test(NAME vetro_doc_option_lists
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator}
          -DMANUAL=${PROJECT_SOURCE_DIR}/programs/vetro-check/vetro-check.1
          -DGUIDE=${PROJECT_SOURCE_DIR}/docs/vetro-check.md -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/option_lists.cmake)
vetro_test_environment(vetro_doc_option_lists)

# The README's picture, held to a fresh one of the demo's file.
add_test(NAME vetro_doc_readme_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:vetro-check> -DEMULATOR=${emulator} -DWORK=${doc_work}
          -DPICTURE=${PROJECT_SOURCE_DIR}/docs/pictures/svcd.svg -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/readme_picture.cmake)
set_property(TEST vetro_doc_readme_picture APPEND PROPERTY FIXTURES_REQUIRED vetro_doc_media)
vetro_test_environment(vetro_doc_readme_picture)
