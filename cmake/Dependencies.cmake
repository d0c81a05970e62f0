# Finding what the build needs: a missing piece stops configure and names the Debian package
# that brings it (scripts/deps.sh installs them all).
find_package(PkgConfig)

# vostrel_require_pkg(<prefix> <pkg-config module> <Debian package>): PkgConfig::<prefix>.
function(vostrel_require_pkg prefix module debian)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  endif()
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "${module} not found (pkg-config module '${module}'): install ${debian} "
                        "and pkg-config, or run scripts/deps.sh")
  endif()
endfunction()

# vostrel_require_package(<CMake package> <Debian package> [find_package arguments...]).
macro(vostrel_require_package name debian)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} not found: install ${debian}, or run scripts/deps.sh")
  endif()
endmacro()

# vostrel_require_program(<variable> <program> <Debian package>)
function(vostrel_require_program var program debian)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "${program} not found: install ${debian}, or run scripts/deps.sh")
  endif()
endfunction()
