# vostrel_add_resources(TARGET <name> FILES <resource-name>=<path> ...)
# Compiles files into an object library as named resources that rtl::FindResource finds.
# The bytes come in through the assembler's .incbin; the WebAssembly assembler has none, so
# there they are written out as C++ arrays.
function(vostrel_add_resources)
  cmake_parse_arguments(R "" "TARGET" "FILES" ${ARGN})
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.cpp)
  set(deps)
  foreach(entry ${R_FILES})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 1 path)
    list(APPEND deps ${path})
  endforeach()
  if(EMSCRIPTEN)
    set(outputs ${out_cpp})
    set(form --cpp ${out_cpp})
  else()
    set(out_s ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.S)
    set(outputs ${out_s} ${out_cpp})
    set(form ${out_s} ${out_cpp})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND vostrel-embed ${form} ${R_FILES}
    DEPENDS vostrel-embed ${deps}
    COMMENT "Embedding resources for ${R_TARGET}")
  add_library(${R_TARGET} OBJECT ${outputs})
  if(NOT EMSCRIPTEN)
    set_source_files_properties(${out_s} PROPERTIES OBJECT_DEPENDS "${deps}")
  endif()
endfunction()
