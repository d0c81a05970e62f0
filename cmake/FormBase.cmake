# vostrel_form_base(<target> DESCRIPTION <path> HEADER <path> TABLES <path>...)
# The base of a form's class (tools/dfmbake/form_base.h) is written into the tree, where a
# reader finds its members. <target> checks it at every build against what vostrel-dfmbake
# writes now, and fails naming the command that refreshes it: <target>_refresh. The paths are
# from the top of the tree.
#
# In script mode (cmake -P) it is that check: WRITTEN against COMMITTED, touching STAMP.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WRITTEN} ${COMMITTED}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${HEADER} is not what vostrel-dfmbake writes from ${DESCRIPTION} now; "
                        "refresh it with\n  ${REFRESH}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

function(vostrel_form_base target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;HEADER" "TABLES")
  set(root ${PROJECT_SOURCE_DIR})
  set(written ${CMAKE_CURRENT_BINARY_DIR}/${target}.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.checked)
  set(inputs ${root}/${arg_DESCRIPTION} ${root}/${arg_HEADER})
  foreach(table ${arg_TABLES})
    list(APPEND inputs ${root}/${table})
  endforeach()
  add_custom_command(OUTPUT ${stamp}
    COMMAND vostrel-dfmbake --base ${arg_DESCRIPTION} ${written} ${arg_TABLES}
    COMMAND ${CMAKE_COMMAND} -DWRITTEN=${written} -DCOMMITTED=${root}/${arg_HEADER}
            -DHEADER=${arg_HEADER} -DDESCRIPTION=${arg_DESCRIPTION} -DSTAMP=${stamp}
            "-DREFRESH=cmake --build ${CMAKE_BINARY_DIR} --target ${target}_refresh"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    WORKING_DIRECTORY ${root}
    DEPENDS vostrel-dfmbake ${inputs}
    COMMENT "Checking ${arg_HEADER} against ${arg_DESCRIPTION}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${stamp})
  add_custom_target(${target}_refresh
    COMMAND vostrel-dfmbake --base ${arg_DESCRIPTION} ${arg_HEADER} ${arg_TABLES}
    WORKING_DIRECTORY ${root}
    COMMENT "Writing ${arg_HEADER} from ${arg_DESCRIPTION}"
    VERBATIM)
endfunction()
