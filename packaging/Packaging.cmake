# Install rules of the files beside the libraries (menu entry, icon, package
# documents) and the Debian package that CPack makes of an installation:
#   cmake --build build && (cd build && cpack -G DEB)   ->  build/vespo_<version>_<arch>.deb
# The executable, the manual page and share/vespo/ are installed by app/ and data/.
set(packaging ${CMAKE_CURRENT_LIST_DIR})
install(FILES ${packaging}/vespo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/vespo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vespo)
# A native package keeps its changelog compressed, without a time stamp in the gzip header.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/changelog ${changelog}
  COMMAND gzip -9nf ${changelog}
  DEPENDS ${packaging}/changelog
  VERBATIM)
add_custom_target(vespo_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vespo)

set(VESPO_PACKAGE_MAINTAINER "Vespo V2 maintainers <vespo@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME vespo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vespo V2")
set(CPACK_PACKAGE_CONTACT ${VESPO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "answers to financial-investigation requests (indagini finanziarie)")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VESPO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries linked come from dpkg-shlibdeps; Qt's database drivers and its Italian
# texts are loaded at run time, and the windows need Qt's platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-odbc, qt6-translations-l10n, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, fonts-dejavu-core")
# The synopsis above, then the description in English and in Italian.
set(CPACK_PACKAGE_DESCRIPTION
    "VESPO V2 loads the financial-investigation requests that the Italian tax
authorities send as XML files, lists them by state, records the answers,
writes the response files and loads the diagnostic receipts. It keeps
its data in SQLite on one workstation, or in a server database through
ODBC.

VESPO V2 carica le richieste di indagine finanziaria che l'Agenzia delle
Entrate e la Guardia di Finanza inviano come file XML, le elenca per
stato, registra le risposte, scrive i file di risposta e carica le
ricevute di diagnostico. Tiene i dati in SQLite su una postazione, o in
un database su server tramite ODBC.")
include(CPack)
