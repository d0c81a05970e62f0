# `cmake --build build --target package`: a Debian package and a tarball of what
# `cmake --install` puts in place, under /usr. Debian keeps games in /usr/games: configure the
# package's build with -DCMAKE_INSTALL_BINDIR=games (scripts/package.sh does).
set(CPACK_PACKAGE_NAME vostrel)
set(CPACK_PACKAGE_VENDOR "The Vostrel II authors")
set(CPACK_PACKAGE_CONTACT "The Vostrel II authors <vostrel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: sink the submarines with depth charges")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-window arcade game. You command a warship on the sea surface:\n"
    "drop depth charges on the two submarines that roam below, dodge the mines\n"
    "they send up, watch out for the low-flying plane, and use the machine gun\n"
    "on the plane and on the little man on the island. Three ships, one score,\n"
    "and a ten-entry high-score table.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME vostrel_${PROJECT_VERSION})
set(CPACK_SOURCE_GENERATOR "")

# dpkg-shlibdeps finds the libraries' packages; the fonts the game asks fontconfig for (Arial
# and Times New Roman are looked up as Liberation Sans and Serif) come from fonts-liberation2.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")

# Debian's copyright file and changelog, kept in the package's doc folder.
set(pkg_dir ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${pkg_dir}/copyright @ONLY)
set(changelog_date "Mon, 21 Dec 2026 00:00:00 +0000")
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${pkg_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${pkg_dir}/changelog.gz
  COMMAND ${GZIP} -9nc ${pkg_dir}/changelog > ${pkg_dir}/changelog.gz
  DEPENDS ${pkg_dir}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vostrel_changelog ALL DEPENDS ${pkg_dir}/changelog.gz)
install(FILES ${pkg_dir}/copyright ${pkg_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
