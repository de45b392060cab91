# Debian packages from the same install rules (cpack -G DEB, from a Release
# build configured with the prefix /usr, where GNUInstallDirs puts the
# libraries in the multiarch folder):
#   libvetroN      the library, its soname link and the modules it loads
#                  from its own folder; shlibs and the ldconfig trigger
#   libvetro-dev   header, .so link, vetro.pc and the CMake package
#   vetro-check    the tool and its manual page
# Each carries its copyright and changelog under share/doc/<package>. Those
# are installed for the packages alone (EXCLUDE_FROM_ALL), never into an
# install tree or archive.
set(VETRO_PACKAGE_MAINTAINER "vetro authors <vetro@example.org>" CACHE STRING
  "Maintainer named by the Debian packages: Name <address>")

set(vetro_runtime_package libvetro${PROJECT_VERSION_MAJOR})
set(vetro_deb_packages runtime:${vetro_runtime_package} development:libvetro-dev)
if(TARGET vetro-check)
  list(APPEND vetro_deb_packages tool:vetro-check)
endif()

# A Debian changelog, dated by SOURCE_DATE_EPOCH when it is set, so the
# packages build reproducibly.
string(TIMESTAMP vetro_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(vetro_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${vetro_changelog} @ONLY)
add_custom_command(OUTPUT ${vetro_changelog}.gz
  COMMAND ${VETRO_GZIP} -9n -c ${vetro_changelog} > ${vetro_changelog}.gz
  DEPENDS ${vetro_changelog})
add_custom_target(vetro_debian_changelog ALL DEPENDS ${vetro_changelog}.gz)

set(vetro_deb_components "")
foreach(entry IN LISTS vetro_deb_packages)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  list(APPEND vetro_deb_components ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME copyright DESTINATION ${doc_dir}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${vetro_changelog}.gz DESTINATION ${doc_dir} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_CONTACT "${VETRO_PACKAGE_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_SOURCE vetro)

string(CONCAT vetro_about
  "vetro tells a host application that encodes and multiplexes MPEG-1, VCD,\n"
  "MPEG-2, SVCD or DVD output whether one encoding job's settings can be\n"
  "produced as configured: it cross-checks the video, audio and multiplexer\n"
  "settings against each other and, in full validation, first asks encoder\n"
  "modules to judge each part.\n\n")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION "MPEG encoding settings cross-check library\n${vetro_about}"
  "This package holds the shared library and the five conformance encoder\n"
  "modules it loads from its own folder.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
# Control files as dpkg expects them (0644, scripts 0755), not as the
# checkout's umask left the source: a tree unpacked with umask 002 would
# otherwise ship a group-writable trigger file.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${vetro_runtime_package} (= ${PROJECT_VERSION})")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "MPEG encoding settings cross-check library - development files\n${vetro_about}"
  "This package holds the header vetro.h, the link to build against, a\n"
  "pkg-config file and a CMake package (find_package(vetro)).")

set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# The tool opens the library at run time, where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${vetro_runtime_package} (>= ${PROJECT_VERSION})")
string(CONCAT CPACK_DEBIAN_TOOL_DESCRIPTION "check MPEG encoding job settings from the command line\n${vetro_about}"
  "This package holds vetro-check, which fills a job from its options (or a\n"
  "preset such as dvd or svcd), asks the library and lists every failure.")

# Read by cpack for each generator: the packages take their components and
# stripped binaries, the archives stay as they are.
set(VETRO_DEB_COMPONENTS ${vetro_deb_components})
configure_file(${PROJECT_SOURCE_DIR}/cmake/VetroCPackOptions.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VetroCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/VetroCPackOptions.cmake)
