# Install rules: the programs, help, desktop entry, MIME types and icons, and
# an uninstall log of exactly what the installation added, for Uninstall.
# The steps that run at install time live in InstallSteps.cmake.
include(GNUInstallDirs)

# Uninstall and its log lie in a folder of their own: a program of that
# name does not belong on everyone's search path.
set(TV_PRIVATE_DIR lib/tintovera)
set(TV_HELP_DIR ${CMAKE_INSTALL_DATADIR}/tintovera/help)
set(TV_APPLICATIONS_DIR ${CMAKE_INSTALL_DATADIR}/applications)
set(TV_MIME_DIR ${CMAKE_INSTALL_DATADIR}/mime)

set(tv_install_dirs ${CMAKE_INSTALL_BINDIR} ${TV_PRIVATE_DIR} ${TV_HELP_DIR} ${TV_APPLICATIONS_DIR}
    ${TV_MIME_DIR}/packages)
foreach(size IN LISTS TV_ICON_SIZES)
    list(APPEND tv_install_dirs ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake\")
tv_install_begin(\"${tv_install_dirs}\")")

install(TARGETS Tintovera tintovera-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Uninstall RUNTIME DESTINATION ${TV_PRIVATE_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help/ DESTINATION ${TV_HELP_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tintovera-mime.xml
    DESTINATION ${TV_MIME_DIR}/packages RENAME tintovera.xml)
foreach(size IN LISTS TV_ICON_SIZES)
    install(FILES ${TV_ARTWORK_DIR}/icons/tintovera${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tintovera.png)
endforeach()

install(CODE "tv_install_finish(
    \"${PROJECT_SOURCE_DIR}/resources/desktop/tintovera.desktop.in\"
    \"${CMAKE_INSTALL_BINDIR}/Tintovera\"
    \"${TV_APPLICATIONS_DIR}/tintovera.desktop\"
    \"${TV_MIME_DIR}\" \"${TV_APPLICATIONS_DIR}\"
    \"${TV_PRIVATE_DIR}/uninstall.log\")")

# `cpack -G DEB`: a Debian package installing under /usr. Installed through
# DESTDIR, so the desktop entry names /usr/bin/Tintovera. The package
# manager's triggers of shared-mime-info, desktop-file-utils and the icon
# cache register the types, the menu entry and the icons.
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME tintovera)
set(CPACK_PACKAGE_VENDOR tintovera.org)
set(CPACK_PACKAGE_CONTACT "Tintovera <packages@tintovera.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour line drawings with textures")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
find_program(TV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TV_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
