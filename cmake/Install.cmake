# `cmake --install build [--prefix DIR]`: the game, a desktop entry and the icon in the
# standard places, so that desktops list the game in their menus.
include(GNUInstallDirs)
if(TARGET vostrel)
  install(TARGETS vostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/assets/vostrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
get_property(icon_pngs GLOBAL PROPERTY VOSTREL_ICON_PNGS)
foreach(png ${icon_pngs})
  get_filename_component(name ${png} NAME_WE)
  if(name MATCHES "-([0-9]+)$")
    set(size ${CMAKE_MATCH_1})
  else()
    set(size 32)
  endif()
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vostrel.png)
endforeach()
