# Installation layout and the Debian package (cpack -G DEB in the build folder).
include(GNUInstallDirs)

# The date of this version's release, shown in the AppStream metainfo.
set(TH_RELEASE_DATE "2026-12-12")
set(TH_APPSTREAM_ID "example.vorlix.Tomeharbourage")

# Two packages come from this tree: "cli" (bth, the data it shares with the
# program, its manual page and shell completions) and "gui" (the program,
# which needs the cli package's data).
install(TARGETS bth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(TARGETS tomeharbourage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/thdata/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tomeharbourage/thdata
        COMPONENT cli PATTERN "README.md" EXCLUDE PATTERN "manual" EXCLUDE)
# The program's manual (F1) is the program's alone.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/thdata/manual DESTINATION ${CMAKE_INSTALL_DATADIR}/tomeharbourage/thdata
        COMPONENT gui)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tomeharbourage.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tomeharbourage-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tomeharbourage.png COMPONENT gui)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tomeharbourage.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tomeharbourage.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        COMPONENT gui)

# Shell completion for bth: each asks bth itself for its commands and options.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/bth.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME bth COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/_bth
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/bth.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT cli)

# Each package's copyright file and changelog, and what lintian is told about
# the translation files (UTF-16 is their format).
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
foreach(comp cli gui)
    if(comp STREQUAL "cli")
        set(pkg tomeharbourage-cli)
    else()
        set(pkg tomeharbourage)
    endif()
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg} COMPONENT ${comp})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tomeharbourage-cli COMPONENT cli)

configure_file(${CMAKE_SOURCE_DIR}/packaging/tomeharbourage.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TH_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TH_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT gui)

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
install(FILES ${CMAKE_BINARY_DIR}/packaging/tomeharbourage.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
install(FILES ${CMAKE_BINARY_DIR}/packaging/bth.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

# cpack packs what is built; it does not build everything first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli gui)
set(CPACK_PACKAGE_NAME tomeharbourage)
set(CPACK_PACKAGE_VENDOR Vorlix)
set(CPACK_PACKAGE_CONTACT "Vorlix <support@vorlix.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorlix.example/books-collecting-software.html")
# Dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME tomeharbourage-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
# Loaded as a plugin, so not found from the links: reading calibre libraries.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_COMPONENT_CLI_DESCRIPTION "command-line tool for Tomeharbourage book collections
bth works on the collection files (.bth) of Vorlix Vider Tomeharbourage
without a display: it shows, checks, lists and changes books, imports
CSV files, Tellico collections and calibre libraries, exports CSV and
Tellico files, writes PDF and HTML reports, makes and restores backups,
and looks books up online by ISBN.
.
This package also holds the data the catalogue program shares with bth:
templates, translations, pictures and the sample collection.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME tomeharbourage)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "tomeharbourage-cli (= ${PROJECT_VERSION}), qt6-translations-l10n")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_GUI_DESCRIPTION "catalogue for book collectors
Vorlix Vider Tomeharbourage keeps a catalogue of a book collection: books
added by hand, by an online lookup or from a barcode held to a webcam;
a grid, thumbnails, a category tree, quick search and saved filters;
previews, PDF and HTML reports, CSV files; safe saves and daily backups.")
include(CPack)
