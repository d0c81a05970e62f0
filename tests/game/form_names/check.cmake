# cmake -DVOSTREL_SOURCE_DIR=... -DVOSTREL_DFMBAKE=... -DWORK=... -DGENERATOR=... -P check.cmake
# The game builds against its form description, and does not against one whose Boat is gone
# or one that names a handler the game lacks: the compiler names the member or the handler.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# expect: what the compiler's messages name, or nothing for a build that succeeds.
function(build name description expect)
  set(dir ${WORK}/${name})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${dir} -G ${GENERATOR}
            -DVOSTREL_SOURCE_DIR=${VOSTREL_SOURCE_DIR} -DVOSTREL_DFMBAKE=${VOSTREL_DFMBAKE}
            -DDESCRIPTION=${description}
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "${name}: the project did not configure:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_COMMAND} --build ${dir} -j 2
                  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT expect AND NOT built EQUAL 0)
    message(FATAL_ERROR "${name}: the game did not build against its description:\n${out}")
  endif()
  if(expect)
    if(built EQUAL 0)
      message(FATAL_ERROR "${name}: the game built against its description")
    endif()
    if(NOT out MATCHES "${expect}")
      message(FATAL_ERROR "${name}: the build failed, but not for ${expect}:\n${out}")
    endif()
  endif()
endfunction()

set(description ${VOSTREL_SOURCE_DIR}/assets/Form1.dfm.in)
build(whole ${description} "")

# The same description with the Boat's object cut out, from its line to its "end".
file(READ ${description} text)
string(FIND "${text}" "      object Boat: TImage\n" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "the description has no Boat to remove")
endif()
string(SUBSTRING "${text}" ${begin} -1 rest)
string(FIND "${rest}" "      end\n" length)
math(EXPR length "${length} + 10")
string(SUBSTRING "${text}" 0 ${begin} before)
math(EXPR after "${begin} + ${length}")
string(SUBSTRING "${text}" ${after} -1 tail)
file(WRITE ${WORK}/Form1.dfm.in "${before}${tail}")
build(without_boat ${WORK}/Form1.dfm.in "'Boat'")

# The Boat with a click handler the game does not write: TForm1 is left abstract.
string(REPLACE "      object Boat: TImage\n" "      object Boat: TImage\n        OnClick = BoatClick\n"
       text "${text}")
file(WRITE ${WORK}/Form1.dfm.in "${text}")
build(unknown_handler ${WORK}/Form1.dfm.in "BoatClick")
