# Warnings are errors on our own code; third-party headers come in as system
# headers and are not affected. GCC 12's -Wrestrict misfires on inlined
# std::string code at -O2 (GCC bug 105651), so it stays a warning.
# Packagers building with another compiler may turn the errors off with
# -DKALTRIX_WERROR=OFF.
option(KALTRIX_WERROR "Treat warnings on the suite's own code as errors" ON)
function(kaltrix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KALTRIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
