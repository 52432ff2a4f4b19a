# What `cmake --install` puts under the prefix: the game, the settings it reads at start, and
# what a desktop needs to list it (launcher entry, icon, software-centre data, man page).
include(GNUInstallDirs)

install(TARGETS hueland RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# desktopSettingsPath() looks for <exe>/../share/hueland/settings.json, so the binary and the
# settings must keep this layout relative to each other.
install(FILES data/settings.json DESTINATION ${CMAKE_INSTALL_DATADIR}/hueland)
install(FILES data/hueland.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Software centres look the file up by the component id it declares.
install(FILES data/hueland.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME example.hueland.Hueland.metainfo.xml)
install(FILES data/hueland.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hueland)

set(HUELAND_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/hicolor/scalable/apps/hueland.svg)
install(FILES ${HUELAND_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Fixed-size icons for menus that do not draw SVG. They are made from the SVG at build time;
# without the converter the scalable icon alone still serves every current desktop.
find_program(HUELAND_RSVG_CONVERT rsvg-convert)
if(HUELAND_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/hueland.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${HUELAND_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${HUELAND_ICON_SVG}
      DEPENDS ${HUELAND_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(hueland_icons DEPENDS ${icon_pngs})
  # Whoever builds the game can install it, also after building only that target.
  add_dependencies(hueland hueland_icons)
else()
  message(STATUS "rsvg-convert not found: installing the scalable icon only")
endif()
