# What `cmake --install` puts where, and the packages `cpack` makes of it: a Debian package
# of the POSIX build (binary, man page, shell completions, copyright, changelog), a zip of the
# Windows build (Gapwarden.exe and a short text).
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS gapwarden RUNTIME DESTINATION .)
  configure_file(packaging/windows-readme.txt.in README.txt NEWLINE_STYLE WIN32 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME "Gapwarden-${PROJECT_VERSION}-win64")
  include(CPack)
  return()
endif()

install(TARGETS gapwarden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian's zsh looks for the completions of packages in vendor-completions, for those of
# other prefixes in their site-functions.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zshCompletions ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(zshCompletions ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
set(GAPWARDEN_ZSH_COMPLETION_DIR ${zshCompletions} CACHE PATH
    "Where the zsh completion goes, under the prefix")
install(FILES completions/gapwarden.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gapwarden)
install(FILES completions/_gapwarden DESTINATION ${GAPWARDEN_ZSH_COMPLETION_DIR})
install(FILES completions/gapwarden.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The man page and the changelog go compressed, without a time stamp (gzip -n), as Debian
# has them; the page stays plain where there is no gzip.
configure_file(packaging/changelog.in changelog @ONLY)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(documents ${CMAKE_CURRENT_SOURCE_DIR}/doc/gapwarden.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  set(compressed)
  foreach(document IN LISTS documents)
    get_filename_component(name ${document} NAME)
    add_custom_command(OUTPUT ${name}.gz
                       COMMAND ${GZIP_PROGRAM} -9 -n -c ${document} > ${name}.gz
                       DEPENDS ${document} VERBATIM)
    list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  endforeach()
  add_custom_target(gapwarden_documents ALL DEPENDS ${compressed})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gapwarden.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES doc/gapwarden.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gapwarden)
set(CPACK_PACKAGE_CONTACT "gapwarden maintainers <maintainers@users.noreply.c-seed-833a0482.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the missing members of numbered file series")
set(CPACK_PACKAGE_DESCRIPTION
    "gapwarden groups the file names of a folder into numbered series (scanned\n"
    "pages, photo shoots, rendered frames, backups), finds the numbers missing from\n"
    "each at every digit position, and reports them, coloured on a terminal or as\n"
    "an HTML page. It never changes or reads a file.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' versions, from dpkg-shlibdeps
include(CPack)
