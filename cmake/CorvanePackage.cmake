# --- The Debian package ----------------------------------------------------------------------------
# `cpack -G DEB` in a build folder makes corvane_<version>_amd64.deb from what `cmake --install`
# puts under /usr: the three programs, the desktop entry with its corvane: link handler, the icon in
# the hicolor theme, the sounds, the translations and the information file. It installs nothing into
# the person's home and starts nothing: the person installs the agents' hooks (first-run setup or
# `corvane-setup install`) and chooses "Open at login". The desktop database and the icon cache are
# refreshed by the triggers of the packages that own them, so the package has no scripts of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for command-line coding agents")
# Lines of the long description stay under 80 characters, as Debian's tools want them.
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane lives in an island at the top centre of the screen. It watches\n"
    "Claude Code and Codex sessions, answers their questions and permission\n"
    "requests, and gathers small desktop tools: a clipboard history, a shelf\n"
    "for files, now playing, the calendar and call notes.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CORVANE_PACKAGE_MAINTAINER "The Corvane developers <developers@corvane.dev>"
    CACHE STRING "Name and address of whoever answers for the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages come from the programs themselves (dpkg-shlibdeps); the programs Corvane
# runs are named here: screen captures and recordings, text in pictures, and documents to PDF. The
# Whisper recogniser's matrices go through the system's BLAS, which only OpenBLAS makes fast enough
# to hear a call as it goes (the reference BLAS is ten times slower).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, maim, tesseract-ocr-eng, libopenblas0-openmp")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer-nogui")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# The package's copyright and change log, where Debian looks for them. The change log's date is
# SOURCE_DATE_EPOCH's when it is set, so that the same sources make the same package.
set(corvane_package_docs ${CMAKE_BINARY_DIR}/package-docs)
string(TIMESTAMP corvane_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Package/changelog.in ${corvane_package_docs}/changelog @ONLY)
add_custom_command(OUTPUT ${corvane_package_docs}/changelog.gz
  COMMAND gzip -9nf -k ${corvane_package_docs}/changelog
  DEPENDS ${corvane_package_docs}/changelog
  COMMENT "Compressing the package's change log")
# The three programs' manual pages, compressed as Debian keeps them.
set(corvane_manual_pages)
foreach(page Corvane corvane-hook corvane-setup)
  add_custom_command(OUTPUT ${corvane_package_docs}/${page}.1.gz
    COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/Package/man/${page}.1 > ${corvane_package_docs}/${page}.1.gz
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Package/man/${page}.1
    COMMENT "Compressing the manual page of ${page}")
  list(APPEND corvane_manual_pages ${corvane_package_docs}/${page}.1.gz)
endforeach()
add_custom_target(corvane_package_docs ALL DEPENDS ${corvane_package_docs}/changelog.gz ${corvane_manual_pages})
install(FILES ${corvane_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Package/copyright ${corvane_package_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane)

# The statically linked hook tool is deliberate; lintian is told so.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Package/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME corvane)

include(CPack)
