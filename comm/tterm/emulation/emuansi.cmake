# emuansi: the DEC/ECMA-48 parser under every emulation and the ANSI
# escape-sequence engine over it (ANSUBTerm).
add_library(emuansi SHARED
  ${CMAKE_CURRENT_LIST_DIR}/ecma48_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansub_term.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extended_colour.cpp)
kaltrix_warnings(emuansi)
target_include_directories(emuansi PUBLIC ${CMAKE_SOURCE_DIR}/comm)
target_link_libraries(emuansi PUBLIC corelib termbase)

kaltrix_test(emuansi_test_ecma48_parser
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ecma48_parser.cpp
  LIBS emuansi
  LABELS hostile)
# The parser against libvterm's, when its development files are there
# (scripts/packages.txt has them).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::LIBVTERM)
  pkg_check_modules(LIBVTERM QUIET IMPORTED_TARGET vterm)
endif()
if(TARGET PkgConfig::LIBVTERM)
  kaltrix_test(emuansi_test_ecma48_libvterm
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ecma48_libvterm.cpp
    LIBS emuansi PkgConfig::LIBVTERM
    LABELS hostile)
else()
  message(WARNING "libvterm's development files are missing: the parser is not compared with libvterm's")
endif()
kaltrix_test(emuansi_test_ansubterm
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ansub_term.cpp
  LIBS emuansi
  LABELS hostile)
kaltrix_test(emuansi_test_ansubterm_pipe
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_ansub_term_pipe.cpp
  LIBS emuansi kaltrix_testsupport
  TIMEOUT 60)
