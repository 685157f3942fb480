# kaltrix_resources(TARGET SOURCE.rc)
#
# Compiles SOURCE.rc (relative to the calling directory) with kaltrix-rc into
# a C++ file added to TARGET, so that the module carries its resources and
# registers them with corelib when it is loaded (corelib/resource.h: look up
# by module handle 0 for a program's own, or by the module's name, which is
# the target's OUTPUT_NAME or else its name). TARGET must link corelib.
#
# Source format (one statement after another; // and /* */ comments):
#   #define NAME 123          names for numbers, usable wherever a number is
#   #include "ids.h"          takes the #define lines of a header shared with C++
#   STRINGTABLE [codepage]    strings by id; codepage defaults to 437
#   {
#       1, "First string"     id, then the text ("\n", "\t", "\\", "\"", "\x41"
#       2  "Second"           escapes; at most 254 bytes; the comma is optional)
#   }
#   BITMAP 501 "button.bmp"   a file embedded as it is (path relative to the
#   POINTER 4 "arrow.ptr"     .rc file); ICON is a POINTER; RCDATA is raw data;
#   ICON 1 "app.ico"          RESOURCE type id "file" gives any numeric type
#   MENU 1                    menus, dialogs and accelerator tables are item
#   {                         trees: KEYWORD then arguments on the same line,
#       MENUITEM "~Save Settings", 103
#       MENUITEM SEPARATOR
#       SUBMENU "~Setup", 200, MIS_TEXT   separated by commas (a string, a
#       {                                 number or a word; "A | B" of numbers
#           MENUITEM "~Settings", 104     is or-ed, otherwise kept as the word
#       }                                 "A|B"), then an optional { } block of
#   }                                     child items. BEGIN/END work as { }.
#   DIALOG 1 "Title", 10, 10, 200, 100    (DLGTEMPLATE is a DIALOG too)
#   {
#       CONTROL "OK", 1, 10, 10, 40, 14, PUSHBUTTON, BS_DEFAULT
#   }
#   ACCELTABLE 1 { KEY "x", 101, AF_ALT }
# What the keywords and arguments of a tree mean is up to its reader (the
# window framework); the compiler keeps them in order.
function(kaltrix_resources target source)
  get_filename_component(source_path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  get_target_property(type ${target} TYPE)
  get_target_property(module ${target} OUTPUT_NAME)
  if(NOT module)
    set(module ${target})
  endif()
  set(program_flag "")
  if(type STREQUAL "EXECUTABLE")
    set(program_flag --program)
  endif()
  add_custom_command(OUTPUT ${generated}
    COMMAND kaltrix-rc --module ${module} ${program_flag} ${source_path} ${generated} ${generated}.d
    DEPENDS kaltrix-rc ${source_path}
    DEPFILE ${generated}.d
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
endfunction()
