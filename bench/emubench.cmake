# emubench: emulation throughput on a model-only terminal and the final
# screen as text; beside libvterm when its development package is installed.
# Only the code page table of vio is needed: its source is built in here, so
# the benchmark does not depend on the rest of the text-mode layer.
add_executable(emubench ${CMAKE_CURRENT_SOURCE_DIR}/emubench.cpp)
kaltrix_warnings(emubench)
target_include_directories(emubench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(emubench PRIVATE emuansi emuvt100 emuansibbs charset)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(LIBVTERM QUIET IMPORTED_TARGET vterm)
endif()
if(LIBVTERM_FOUND)
  target_link_libraries(emubench PRIVATE PkgConfig::LIBVTERM)
  target_compile_definitions(emubench PRIVATE KALTRIX_HAVE_LIBVTERM)
endif()
