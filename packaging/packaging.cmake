# Installation layout and the Debian package (cpack -G DEB in the build folder).
include(GNUInstallDirs)

# The date of this version's release, shown in the AppStream metainfo.
set(TH_RELEASE_DATE "2026-12-12")
set(TH_APPSTREAM_ID "example.vorlix.Tomeharbourage")

install(TARGETS tomeharbourage bth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/thdata/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tomeharbourage/thdata
        PATTERN "README.md" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tomeharbourage.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/thdata/images/tomeharbourage.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tomeharbourage.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

configure_file(${CMAKE_SOURCE_DIR}/packaging/tomeharbourage.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TH_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TH_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages, compressed as Debian wants them.
set(TH_MAN_PAGES)
foreach(page tomeharbourage bth)
    set(VERSION ${PROJECT_VERSION})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/${page}.1 ${CMAKE_BINARY_DIR}/packaging/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz
                       COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/${page}.1
                       DEPENDS ${CMAKE_BINARY_DIR}/packaging/${page}.1
                       COMMENT "Compressing the manual page ${page}.1")
    list(APPEND TH_MAN_PAGES ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${TH_MAN_PAGES})
install(FILES ${TH_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack packs what is built; it does not build everything first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tomeharbourage)
set(CPACK_PACKAGE_VENDOR Vorlix)
set(CPACK_PACKAGE_CONTACT "Vorlix <support@vorlix.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue for book collectors")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorlix.example/books-collecting-software.html")
# Dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as a plugin, so not found from the links: reading calibre libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "catalogue for book collectors
 Vorlix Vider Tomeharbourage keeps a catalogue of a book collection: books
 added by hand, by an online lookup or from a barcode held to a webcam;
 a grid, thumbnails, a category tree, quick search and saved filters;
 previews, PDF and HTML reports, CSV files; safe saves and daily backups.
 The package holds the program, the bth command-line tool and their data.")
include(CPack)
