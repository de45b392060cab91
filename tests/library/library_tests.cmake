# The library's tests: its core linked statically, the built library as
# hosts load it, the conformance modules, the export table, the installed
# tree. Included by tests/CMakeLists.txt, whose folder the paths are from.
# Tests of the core, linked statically so they can reach its state.
vetro_add_gtest(vetro_core_tests
  library/records_test.cpp library/header_c_test.c library/report_test.cpp library/rates_test.cpp
  library/cross_check_rules_test.cpp library/cross_check_exports_test.cpp library/iteration_test.cpp library/type_rules_test.cpp
  library/message_numbers_test.cpp library/mux_rate_need_test.cpp
  library/module_loader_test.cpp library/settings_validation_test.cpp)
target_link_libraries(vetro_core_tests PRIVATE vetro_static)
target_compile_definitions(vetro_core_tests PRIVATE VETRO_PROJECT_VERSION="${PROJECT_VERSION}"
  VETRO_PROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} VETRO_PROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  VETRO_PROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH})

# The public header compiles without a warning in every language standard a
# host may use: a build failure otherwise.
foreach(standard IN ITEMS 90 99 11 17)
  add_library(vetro_header_c${standard} OBJECT library/header_standards.c)
  set_target_properties(vetro_header_c${standard} PROPERTIES C_STANDARD ${standard} C_EXTENSIONS OFF)
  target_include_directories(vetro_header_c${standard} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  vetro_strict(vetro_header_c${standard})
  add_dependencies(vetro_core_tests vetro_header_c${standard})
endforeach()
foreach(standard IN ITEMS 98 11 17 20)
  add_library(vetro_header_cxx${standard} OBJECT library/header_standards.cpp)
  set_target_properties(vetro_header_cxx${standard} PROPERTIES CXX_STANDARD ${standard} CXX_EXTENSIONS OFF)
  target_include_directories(vetro_header_cxx${standard} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  vetro_strict(vetro_header_cxx${standard})
  add_dependencies(vetro_core_tests vetro_header_cxx${standard})
endforeach()

# Its own program: it replaces the global allocation functions.
vetro_add_gtest(vetro_allocation_tests library/allocation_test.cpp)
target_link_libraries(vetro_allocation_tests PRIVATE vetro_static)

add_subdirectory(fixture_module)
set(VETRO_FIXTURE_TARGETS ${VETRO_FIXTURE_TARGETS} PARENT_SCOPE)

# Tests of the built library through the entries a host loads, with the
# fixture encoder modules beside fresh copies of it.
vetro_add_gtest(vetro_host_tests library/host_load_test.cpp library/module_bridge_test.cpp)
add_dependencies(vetro_host_tests vetro ${VETRO_FIXTURE_TARGETS})

# The conformance modules, alone and beside the library.
if(VETRO_CONFORMANCE_MODULES)
  vetro_add_gtest(vetro_conformance_tests library/conformance_test.cpp)
  add_dependencies(vetro_conformance_tests vetro ${VETRO_CONFORMANCE_TARGETS})
endif()

# The export table: exactly the public entries, by ordinal on Windows.
if(WIN32)
  add_test(NAME vetro_export_table
    COMMAND ${CMAKE_COMMAND} -DMODE=pe -DTOOL=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:vetro>
            -DSTRINGS_TOOL=${VETRO_MINGW_TRIPLET}-strings -DVERSION=${PROJECT_VERSION}
            -DDEF=${PROJECT_SOURCE_DIR}/src/vetro.def -P ${CMAKE_CURRENT_SOURCE_DIR}/library/check_exports.cmake)
else()
  find_program(VETRO_NM nm REQUIRED)
  find_program(VETRO_READELF readelf REQUIRED)
  add_test(NAME vetro_export_table
    COMMAND ${CMAKE_COMMAND} -DMODE=elf -DTOOL=${VETRO_NM} -DREADELF=${VETRO_READELF} -DVERSION_NODE=VETRO_1
            -DLIBRARY=$<TARGET_FILE:vetro>
            -DDEF=${PROJECT_SOURCE_DIR}/src/vetro.def -P ${CMAKE_CURRENT_SOURCE_DIR}/library/check_exports.cmake)
endif()

# vetro.lib as a host built with Microsoft's toolchain uses it.
if(WIN32 AND VETRO_MSVC_IMPORT_LIBRARY)
  find_program(VETRO_CLANG clang)
  find_program(VETRO_LLD_LINK lld-link)
  if(VETRO_CLANG AND VETRO_LLD_LINK)
    add_test(NAME vetro_msvc_consumer
      COMMAND ${CMAKE_COMMAND} -DCLANG=${VETRO_CLANG} -DLLD_LINK=${VETRO_LLD_LINK} -DDLLTOOL=${VETRO_DLLTOOL}
              -DEMULATOR=${emulator} -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}/include
              -DIMPORT_LIBRARY=${VETRO_MSVC_IMPORT_LIBRARY_FILE} -DDLL=$<TARGET_FILE:vetro>
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/msvc-consumer
              -P ${CMAKE_CURRENT_SOURCE_DIR}/msvc_consumer/check_msvc_consumer.cmake)
    vetro_test_environment(vetro_msvc_consumer)
  else()
    message(STATUS "No clang or lld-link: the test of vetro.lib with an MSVC-style link is left out")
  endif()
endif()

# What the archives must carry beyond the library: the manual page and,
# beside the library, the conformance modules.
if(WIN32)
  set(archive_files "share/man/man1/vetro-check.1")
else()
  set(archive_files "share/man/man1/vetro-check.1.gz")
endif()
if(WIN32 AND VETRO_MSVC_IMPORT_LIBRARY)
  string(APPEND archive_files "|${CMAKE_INSTALL_LIBDIR}/vetro.lib")
endif()
if(VETRO_CONFORMANCE_MODULES)
  if(WIN32)
    set(module_dir ${CMAKE_INSTALL_BINDIR})
  else()
    set(module_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  foreach(target IN LISTS VETRO_CONFORMANCE_TARGETS)
    string(APPEND archive_files "|${module_dir}/$<TARGET_FILE_NAME:${target}>")
  endforeach()
endif()


# The installed tree, consumed by a real CMake project (and pkg-config).
set(install_check_args -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-check
    -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/consumer -DEMULATOR=${emulator} -DSUFFIX=${CMAKE_EXECUTABLE_SUFFIX}
    -DCPACK=${CMAKE_CPACK_COMMAND} "-DARCHIVE_FILES=${archive_files}"
    # A sanitized library needs a sanitized host.
    "-DHOST_FLAGS=${CMAKE_C_FLAGS}")
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND install_check_args -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE})
else()
  find_program(VETRO_PKG_CONFIG pkg-config)
  if(VETRO_PKG_CONFIG)
    list(APPEND install_check_args -DPKG_CONFIG=${VETRO_PKG_CONFIG} -DC_COMPILER=${CMAKE_C_COMPILER})
  endif()
endif()
if(TARGET vetro-check AND VETRO_CONFORMANCE_MODULES)
  list(APPEND install_check_args -DTOOL_NAME=$<TARGET_FILE_NAME:vetro-check>)
endif()
add_test(NAME vetro_install_consumer COMMAND ${CMAKE_COMMAND} ${install_check_args}
         -P ${CMAKE_CURRENT_SOURCE_DIR}/library/check_install.cmake)
vetro_test_environment(vetro_install_consumer)

# A passing call stores nothing: the shared library's writable segment made
# read-only (ELF only).
if(NOT WIN32)
  vetro_add_gtest(vetro_segment_tests library/writable_segment_test.cpp)
  target_link_libraries(vetro_segment_tests PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(vetro_segment_tests vetro)
endif()
