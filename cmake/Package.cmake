# One Debian package holding the programs, made by `cpack` in the build folder from the install
# rules of Install.cmake. Library dependencies (Qt 6 for Pakmor, the C++ runtime for both) are
# worked out by dpkg-shlibdeps from the binaries themselves rather than listed by hand.

# The same contact that zorbel's banner prints.
set(TARSEL_MAINTAINER "Tarsel tools developers <tarsel-tools@example.org>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TARSEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TARSEL_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "Tarsel tools")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "input preparation tools for the Tarsel conservation planner")
# The summary above is the first line of the control file's description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two tools that prepare the input of Tarsel, a conservation-planning program
that selects planning units for species by simulated annealing, heuristics
and iterative improvement. Pakmor is a desktop editor for the scenario
parameter file input.dat, in its freeform (keyword per line) and traditional
(fixed order) styles; pakmorctl shows, changes, checks and sweeps the
same files from the command line with the editor's own rules. zorbel is a
console converter of the planning-unit-versus-species matrix file between
its tabular and relational
layouts, and into planning-unit or species order.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor draws its 8-point text with Liberation Sans; the Qt platform plugins come with libqt6gui6.
# The page's server (serve-web) is a Python script.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-dejavu-core, python3")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Installed under /usr, not under the prefix of `make install`.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# No source package: the repository is the source.
set(CPACK_SOURCE_GENERATOR "")

include(CPack)
