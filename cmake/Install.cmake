# `cmake --install build [--prefix DIR]`: the game and its desktop launcher, a desktop entry,
# the AppStream metainfo, the icons, the man page, the README with the rest of the manual and
# the licence in the standard places, so that desktops list the game in their menus and
# software centres.
set(CMAKE_INSTALL_DOCDIR share/doc/vostrel CACHE PATH "Documentation (README, docs, licence)")
include(GNUInstallDirs)
set(desktop_dir ${PROJECT_SOURCE_DIR}/assets/desktop)

install(TARGETS vostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The headless game, which plays a recording again (--help and the man page point to it).
if(TARGET vostrel-sim)
  install(TARGETS vostrel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(PROGRAMS ${desktop_dir}/vostrel-launcher DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_dir}/vostrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/io.github.vostrel.VostrelII.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

get_property(icon_pngs GLOBAL PROPERTY VOSTREL_ICON_PNGS)
foreach(png ${icon_pngs})
  string(REGEX MATCH "-([0-9]+)\\.png$" unused ${png})
  set(size ${CMAKE_MATCH_1})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vostrel.png)
endforeach()

# The man page goes in compressed, as man and the distributions expect; the launcher's page
# is a link to it.
vostrel_require_program(GZIP gzip gzip)
set(man_dir ${CMAKE_BINARY_DIR}/man)
add_custom_command(OUTPUT ${man_dir}/vostrel.6.gz ${man_dir}/vostrel-launcher.6.gz
                          ${man_dir}/vostrel-sim.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
  COMMAND ${GZIP} -9nc ${desktop_dir}/vostrel.6 > ${man_dir}/vostrel.6.gz
  COMMAND ${GZIP} -9nc ${desktop_dir}/vostrel-sim.6 > ${man_dir}/vostrel-sim.6.gz
  COMMAND ${CMAKE_COMMAND} -E create_symlink vostrel.6.gz ${man_dir}/vostrel-launcher.6.gz
  DEPENDS ${desktop_dir}/vostrel.6 ${desktop_dir}/vostrel-sim.6
  COMMENT "Compressing the man pages")
add_custom_target(vostrel_man ALL DEPENDS ${man_dir}/vostrel.6.gz ${man_dir}/vostrel-sim.6.gz)
install(FILES ${man_dir}/vostrel.6.gz ${man_dir}/vostrel-launcher.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TARGET vostrel-sim)
  install(FILES ${man_dir}/vostrel-sim.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The rest of the manual beside the README, where its links point: docs/ with its pictures,
# and the benchmarks' figures and history.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/bench/results.md ${PROJECT_SOURCE_DIR}/bench/history.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench)
