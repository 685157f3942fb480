# The resource compiler, kaltrix_resources() for every module of the suite,
# and the modules the resource tests load.
include(${CMAKE_SOURCE_DIR}/cmake/kaltrix_resources.cmake)

add_executable(kaltrix-rc ${CMAKE_CURRENT_SOURCE_DIR}/rc/kaltrix_rc.cpp)
kaltrix_warnings(kaltrix-rc)
# The compiler writes corelib's resource layouts but runs before corelib is built.
target_include_directories(kaltrix-rc PRIVATE ${CMAKE_SOURCE_DIR})

add_library(corelib_resource_plugin MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/resources/plugin.cpp)
kaltrix_warnings(corelib_resource_plugin)
target_link_libraries(corelib_resource_plugin PRIVATE corelib)
kaltrix_resources(corelib_resource_plugin tests/resources/plugin.rc)

# The test program is defined after this file is read; give it its own
# resources once the whole directory is known.
function(corelib_resource_test_setup)
  if(TARGET corelib_test_resource)
    kaltrix_resources(corelib_test_resource tests/resources/program.rc)
    add_dependencies(corelib_test_resource corelib_resource_plugin)
    target_compile_definitions(corelib_test_resource PRIVATE
      RESOURCE_PLUGIN="$<TARGET_FILE:corelib_resource_plugin>")
  endif()
endfunction()
cmake_language(DEFER CALL corelib_resource_test_setup)
