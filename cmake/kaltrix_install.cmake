# What an installed suite holds, in one place. The build tree has the same
# layout (bin/, lib/, lib/kaltrix/modules/, share/kaltrix/), so programs find
# their libraries through the run path and their data beside themselves,
# from either tree, without LD_LIBRARY_PATH.
#
#   bin/                   the programs a user runs
#   lib/                   the suite's shared libraries
#   lib/kaltrix/modules/   the protocol modules kaltrix loads
#   share/kaltrix/         key files, terminfo entries, the manual and icons
#   share/man/man1/        manual pages

set(kaltrix_programs
    kaltrix viovtterm viobbsterm pmvtterm pmbbsterm
    kmapc kmaplink giomt_cli m2zmodem kaltrix-setup kxtel)
foreach(program ${kaltrix_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Every shared library and plug-in of the build, found by walking the source
# directories, so a new library cannot be left out of an install. Those
# defined in a tests/ folder, or built from one, serve the tests alone.
function(kaltrix_install_libraries directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${directory})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    list(GET sources 0 first_source)
    if(folder MATCHES "(^|/)tests(/|$)" OR first_source MATCHES "(^|/)tests/")
      continue()
    endif()
    if(type STREQUAL "SHARED_LIBRARY")
      install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    elseif(type STREQUAL "MODULE_LIBRARY")
      # A module finds the suite's libraries two levels up.
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../..")
      install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kaltrix/modules)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    kaltrix_install_libraries(${subdirectory})
  endforeach()
endfunction()
kaltrix_install_libraries(${CMAKE_SOURCE_DIR})

# The manual and the desktop icons join the build tree's data directory, so
# the installer finds them there as it does in an install.
set(kaltrix_docs ${CMAKE_SOURCE_DIR}/docs/kxmanual.html ${CMAKE_SOURCE_DIR}/docs/kaltrix.svg
    ${CMAKE_SOURCE_DIR}/docs/kxinfo.svg)
foreach(doc ${kaltrix_docs})
  get_filename_component(name ${doc} NAME)
  configure_file(${doc} ${CMAKE_BINARY_DIR}/share/kaltrix/${name} COPYONLY)
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/kaltrix/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kaltrix)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/man/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 FILES_MATCHING PATTERN "*.1")

# A Debian package of the install: cpack -G DEB in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaltrix)
set(CPACK_PACKAGE_VENDOR "Kaltrix")
set(CPACK_PACKAGE_CONTACT "Kaltrix developers <kaltrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial-communications suite: terminals, key programs, X/Y/Zmodem")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lrzsz, ckermit, regina-rexx")
include(CPack)
