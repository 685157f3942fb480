# Warnings are errors on our own code; third-party headers come in as system
# headers and are not affected. GCC 12's -Wrestrict misfires on inlined
# std::string code at -O2 (GCC bug 105651), so it stays a warning.
function(kaltrix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
