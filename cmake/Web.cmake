# The browser build (VOSTREL_WEB): the same game, rules, pictures, sounds and high-score file,
# compiled to WebAssembly with Debian's emscripten and run by a static page. Configure it with
#   emcmake cmake -S . -B build-web -DVOSTREL_WEB=ON
# The page and everything it loads end up in build-web/web/.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VOSTREL_WEB builds with emscripten: configure with emcmake cmake ...")
endif()

include(${PROJECT_SOURCE_DIR}/cmake/Dependencies.cmake)

# The project's errors are exceptions, and Emscripten leaves them off by default. WebAssembly's
# own exceptions, not Emscripten's emulation in script: that routes every call that may throw
# out to JavaScript and back, which made building the form and its first frame a third slower.
# Fills and copies as single instructions, and the frame's pixels converted in vectors.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -fwasm-exceptions -msimd128 -mbulk-memory)
add_link_options(-fwasm-exceptions -msimd128 -mbulk-memory)
add_library(vostrel_source_root INTERFACE)
target_include_directories(vostrel_source_root INTERFACE ${PROJECT_SOURCE_DIR})

# The build-time tools (pixel maps to BMP, the sound bank, the form baker, the resource
# embedder) run on this machine, so they come from a native build of their own.
include(ExternalProject)
set(host_tools_dir ${CMAKE_BINARY_DIR}/host-tools)
set(host_tools vostrel-embed vostrel-pixmap vostrel-dfmbake vostrel-soundbank)
set(host_tool_paths)
foreach(tool ${host_tools})
  list(APPEND host_tool_paths ${host_tools_dir}/${tool})
endforeach()
set(host_bank ${host_tools_dir}/assets/soundbank.sl10)
ExternalProject_Add(vostrel_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${host_tools_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
             -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${host_tools_dir}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_tools_dir}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${host_tool_paths} ${host_bank})
foreach(tool ${host_tools})
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_tools_dir}/${tool})
  add_dependencies(${tool} vostrel_host_tools)
endforeach()
# The bank the native tool synthesises, as the desktop build's tools/soundbank offers it.
set(VOSTREL_SOUNDBANK ${host_bank})
add_custom_target(vostrel_soundbank DEPENDS vostrel_host_tools)

include(${PROJECT_SOURCE_DIR}/cmake/Resources.cmake)

add_subdirectory(platform/rtl)
add_subdirectory(platform/ui)
add_subdirectory(platform/dsound)
add_subdirectory(sound)
add_subdirectory(scores)
add_subdirectory(assets)
add_subdirectory(game)
add_subdirectory(web ${CMAKE_BINARY_DIR}/web-build)
