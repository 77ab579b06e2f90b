# What the Debian package of a workstation holds (`./run package`): the program and the schema
# tool in /usr/bin; the start-up script with its helpers, the shipped defaults and the screenshot
# tour in /usr/lib/ventora; a menu entry with the program's icon; /etc/ventora for the office's
# sys.txt and banco.txt. The schema, the seed (the municipality list among it) and the defaults
# are built into the programs.
include(GNUInstallDirs)

install(TARGETS ventora ventora-db RUNTIME DESTINATION bin)
install(PROGRAMS run DESTINATION lib/ventora)
install(PROGRAMS scripts/common.sh scripts/backup.sh DESTINATION lib/ventora/scripts)
install(FILES config/ventora.defaults.ini DESTINATION lib/ventora/config)
install(TARGETS screenshot_tour RUNTIME DESTINATION lib/ventora)
install(FILES packaging/ventora.desktop DESTINATION share/applications)
install(FILES packaging/ventora.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION share/doc/ventora)
# Files the office adds here are not the package's: an upgrade or a removal leaves them alone.
install(DIRECTORY DESTINATION /etc/ventora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ventora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "VENTORA maintainers <ventora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "back-office for consignment sales through travelling teams")
set(CPACK_PACKAGE_DESCRIPTION "Desktop back-office on a shared MariaDB/MySQL database: registries,
trips and sales pads, settlement, receivables and text-mode reports.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps; what they start or load at run time
# is named here: the database driver, the platform plugins, the dump and compression programs of
# backups, the icon theme and the translations of Qt's own dialogs, lp for the dot-matrix printer.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-mysql, qt6-qpa-plugins, mariadb-client, zstd, adwaita-icon-theme, qt6-translations-l10n, cups-client")
# The local database of an office of one workstation (ventora-db init --local).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mariadb-server-core")
include(CPack)
