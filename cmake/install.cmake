# make install / cmake --install: the program keeps everything it finds
# relative to its own folder in one private folder, and the command search
# path gets a symbolic link to it (the program resolves the link, so its
# folder is the private one):
#   <prefix>/lib/vaultwise/   vaultwise, lib7-zip32.so, 7z.sfx (Windows),
#                             7zlinux.sfx, vaultwise_ja.pm, qt_ja.pm, help/
#   <prefix>/bin/vaultwise -> ../lib/vaultwise/vaultwise
#   <prefix>/share/applications/vaultwise.desktop
#   <prefix>/share/icons/hicolor/{64x64,scalable}/apps/vaultwise.{png,svg}
set(VW_INSTALL_DIR lib/vaultwise)

install(TARGETS vaultwise sevenzip_sfx RUNTIME DESTINATION ${VW_INSTALL_DIR})
install(TARGETS sevenzip32 LIBRARY DESTINATION ${VW_INSTALL_DIR})
install(PROGRAMS ${VW_WINDOWS_SFX} DESTINATION ${VW_INSTALL_DIR})
install(FILES ${VW_BIN_DIR}/vaultwise_ja.pm ${VW_BIN_DIR}/qt_ja.pm
    DESTINATION ${VW_INSTALL_DIR})
install(DIRECTORY ${VW_HELP_DIR}/ DESTINATION ${VW_INSTALL_DIR}/help)

# The link is made once here and installed as a link.
set(VW_LINK_DIR ${CMAKE_BINARY_DIR}/install-link)
file(MAKE_DIRECTORY ${VW_LINK_DIR})
file(CREATE_LINK ../${VW_INSTALL_DIR}/vaultwise ${VW_LINK_DIR}/vaultwise SYMBOLIC)
install(FILES ${VW_LINK_DIR}/vaultwise DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/Resources/vaultwise-64px.png
    DESTINATION share/icons/hicolor/64x64/apps RENAME vaultwise.png)
install(FILES ${CMAKE_SOURCE_DIR}/Resources/vaultwise-64px.svg
    DESTINATION share/icons/hicolor/scalable/apps RENAME vaultwise.svg)

# The menu entry names the installed program by its full path, which is only
# known when installing (cmake --install --prefix may choose another prefix).
install(CODE "
    set(VW_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/vaultwise\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/vaultwise.desktop.in\"
                   \"${CMAKE_BINARY_DIR}/vaultwise.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/vaultwise.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
")
