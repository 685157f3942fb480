# The terminfo entries of the text-mode terminals (terminfo/*.ti), compiled
# with tic into the build tree's data directory, where kaltrix finds them for the
# programs it runs, and installed beside the key files.
find_program(KALTRIX_TIC tic REQUIRED)
set(terminfo_out ${CMAKE_BINARY_DIR}/share/kaltrix/terminfo)
set(terminfo_entries)
foreach(entry vt100 ansibbs)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/terminfo/${entry}.ti)
  set(compiled ${terminfo_out}/k/kaltrix-${entry})
  add_custom_command(OUTPUT ${compiled}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${terminfo_out}
    COMMAND ${KALTRIX_TIC} -x -o ${terminfo_out} ${source}
    DEPENDS ${source}
    COMMENT "Compiling terminfo entry kaltrix-${entry}"
    VERBATIM)
  list(APPEND terminfo_entries ${compiled})
endforeach()
add_custom_target(terminfo ALL DEPENDS ${terminfo_entries})
# They go with the data directory, and where ncurses looks on the system,
# so a program that clears TERMINFO_DIRS (su -, sudo -i) still knows them.
install(DIRECTORY ${terminfo_out}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/terminfo)
