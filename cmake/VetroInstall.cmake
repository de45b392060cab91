# The install tree: header, library (with import libraries and .def on
# Windows), vetro-check, a CMake package and, on Linux, a pkg-config file.
# Each file belongs to a component, one Debian package each: runtime (the
# library and the modules it loads), development, tool; the documents go into
# the archives only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
if(NOT WIN32)
  find_program(VETRO_GZIP gzip REQUIRED)
endif()

install(TARGETS vetro EXPORT vetroTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vetro.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
if(TARGET vetro-check)
  install(TARGETS vetro-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  set(vetro_manual ${PROJECT_SOURCE_DIR}/programs/vetro-check/vetro-check.1)
  if(NOT WIN32)
    # Compressed, as Linux systems ship manual pages; -n keeps it reproducible.
    set(vetro_manual ${CMAKE_CURRENT_BINARY_DIR}/vetro-check.1.gz)
    add_custom_command(OUTPUT ${vetro_manual}
      COMMAND ${VETRO_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/programs/vetro-check/vetro-check.1 > ${vetro_manual}
      DEPENDS ${PROJECT_SOURCE_DIR}/programs/vetro-check/vetro-check.1)
    add_custom_target(vetro_manual ALL DEPENDS ${vetro_manual})
  endif()
  install(FILES ${vetro_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
endif()

set(vetro_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vetro)
install(EXPORT vetroTargets NAMESPACE vetro:: DESTINATION ${vetro_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vetroConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/vetroConfig.cmake INSTALL_DESTINATION ${vetro_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vetroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vetroConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/vetroConfigVersion.cmake
  DESTINATION ${vetro_cmake_dir} COMPONENT development)

if(WIN32)
  # The .def beside both import libraries, for toolchains that make their own.
  install(FILES ${PROJECT_SOURCE_DIR}/src/vetro.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  if(VETRO_MSVC_IMPORT_LIBRARY)
    install(FILES ${VETRO_MSVC_IMPORT_LIBRARY_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  endif()
else()
  # The prefix is found from the .pc file's own place, so the tree works
  # wherever it is unpacked.
  file(RELATIVE_PATH vetro_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vetro.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vetro.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vetro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
# The README's links point into docs/, beside it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT documents
  FILES_MATCHING PATTERN "*.md")

set(CPACK_PACKAGE_NAME vetro)
set(CPACK_PACKAGE_VENDOR vetro)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cross-checks MPEG encoder, audio and multiplexer settings")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR TGZ)
  include(VetroDebian)
endif()
include(CPack)
