# What an installed suite holds, in one place. Programs find the suite's
# private libraries through their run path and their data beside themselves,
# from the build tree or an install, without LD_LIBRARY_PATH. The build tree
# keeps its libraries in lib/ itself (found through the build's absolute run
# path); everything else lies as in an install.
#
#   bin/                        the programs a user runs
#   lib/kaltrix/                the suite's private shared libraries
#   lib/kaltrix/modules/        the protocol modules kaltrix loads
#   share/kaltrix/              key files, terminfo entries, the manual and icons
#   share/terminfo/             the terminfo entries again, where ncurses looks (terminfo.cmake)
#   share/man/man1/             manual pages
#   share/applications/         the desktop entries
#   share/icons/hicolor/        the icon, at 16 to 128 pixels and scalable
#   share/doc/kaltrix/          copyright and change log (the package's)

set(KALTRIX_PRIVATE_LIBDIR lib/kaltrix)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${KALTRIX_PRIVATE_LIBDIR}")

set(kaltrix_programs
    kaltrix viovtterm viobbsterm pmvtterm pmbbsterm
    kmapc kmaplink giomt_cli m2zmodem kaltrix-setup kxtel)
foreach(program ${kaltrix_programs})
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${KALTRIX_PRIVATE_LIBDIR}")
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
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      # A library that calls nothing of the C library directly would lose it
      # from its needs to --as-needed; every shared library names it.
      target_link_options(${target} PRIVATE "LINKER:--no-as-needed,-lc,--as-needed")
      install(TARGETS ${target} LIBRARY DESTINATION ${KALTRIX_PRIVATE_LIBDIR})
    elseif(type STREQUAL "MODULE_LIBRARY")
      # A module finds the suite's libraries one level up.
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
      install(TARGETS ${target} LIBRARY DESTINATION ${KALTRIX_PRIVATE_LIBDIR}/modules)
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

# Manual pages, compressed as a system's manual expects them.
find_program(KALTRIX_GZIP gzip REQUIRED)
file(GLOB kaltrix_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(kaltrix_man_out)
foreach(page ${kaltrix_man_pages})
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/share/man/man1/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man/man1
    COMMAND ${KALTRIX_GZIP} -9nc ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  list(APPEND kaltrix_man_out ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${kaltrix_man_out})
install(FILES ${kaltrix_man_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop entries and the icon in the freedesktop places.
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${packaging}/kaltrix.desktop ${packaging}/kaltrix-kxtel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128)
  install(FILES ${packaging}/icons/${size}x${size}/kaltrix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/kaltrix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The system's settings (comm.ini, modem.lst) as kaltrix-setup run as root
# writes them: for a suite in /usr in /etc/kaltrix, where the settings
# places look (the Debian package, whose configuration files they are);
# a prefix install has none until kaltrix-setup makes them.
install(CODE "
  get_filename_component(kaltrix_prefix_name \"\${CMAKE_INSTALL_PREFIX}\" NAME)
  if(kaltrix_prefix_name STREQUAL \"usr\")
    get_filename_component(kaltrix_root \"\${CMAKE_INSTALL_PREFIX}\" DIRECTORY)
    string(REGEX REPLACE \"/$\" \"\" kaltrix_root \"\${kaltrix_root}\")
    file(INSTALL ${CMAKE_BINARY_DIR}/packaging/etc/kaltrix/comm.ini ${CMAKE_BINARY_DIR}/packaging/etc/kaltrix/modem.lst
         DESTINATION \"\${kaltrix_root}/etc/kaltrix\")  # under DESTDIR, as file(INSTALL) puts it
  endif()")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/kaltrix/comm.ini\n/etc/kaltrix/modem.lst\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)

# The package's own papers, in Debian's form.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${KALTRIX_GZIP} -9nc ${packaging}/changelog > ${changelog_gz}
  DEPENDS ${packaging}/changelog VERBATIM)
add_custom_target(package_papers ALL DEPENDS ${changelog_gz})
install(FILES ${packaging}/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kaltrix)

# A Debian package of the install: cpack -G DEB in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaltrix)
set(CPACK_PACKAGE_VENDOR "Kaltrix")
set(KALTRIX_PACKAGE_MAINTAINER "Kaltrix developers <developers@kaltrix.invalid>" CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${KALTRIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial-communications suite: terminals, key programs, X/Y/Zmodem")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kaltrix gives terminal sessions with remote computers and bulletin-board
systems over a serial line, a modem, a TCP connection (telnet) or a local
program. It emulates VT100 and ANSI-BBS in a text-mode terminal and in a
windowed one, remaps the keyboard through compiled key programs, transfers
files with X-, Y- and Zmodem of its own and through C-Kermit and lrzsz, and
runs REXX macros against the line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lrzsz, ckermit, regina-rexx")
include(CPack)
