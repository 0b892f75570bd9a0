# The Debian package, built with CPack by scripts/package: quenbrax_<version>_<arch>.deb, holding
# what `cmake --install` lays out under /usr, its dependencies computed from the binaries by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUENBRAX_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Quenbrax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUENBRAX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "water analysis row of a workbook to PHREEQC input")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quenbrax turns one chemical analysis of a water sample, stored as one row of\n"
  "the sheet analize of an .xlsx workbook, into an input file for PHREEQC, the\n"
  "geochemical modelling program. It reads the workbook itself, without a\n"
  "spreadsheet application, writes the solution input next to the workbook and\n"
  "names it after the sample's identifier and the row.\n"
  ".\n"
  "The package holds the desktop program, quenbrax, with its menu entry, and the\n"
  "command-line program quenbrax-convert.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

include(CPack)
