# vostrel_add_resources(TARGET <name> FILES <resource-name>=<path> ...)
# Compiles files into an object library as named resources that rtl::FindResource finds.
function(vostrel_add_resources)
  cmake_parse_arguments(R "" "TARGET" "FILES" ${ARGN})
  set(out_s ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.S)
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.cpp)
  set(args)
  set(deps)
  foreach(entry ${R_FILES})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 1 path)
    list(APPEND args ${entry})
    list(APPEND deps ${path})
  endforeach()
  add_custom_command(OUTPUT ${out_s} ${out_cpp}
    COMMAND vostrel-embed ${out_s} ${out_cpp} ${args}
    DEPENDS vostrel-embed ${deps}
    COMMENT "Embedding resources for ${R_TARGET}")
  add_library(${R_TARGET} OBJECT ${out_s} ${out_cpp})
  set_source_files_properties(${out_s} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()
