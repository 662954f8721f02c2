# The Debian package (cpack in the build folder makes hygrana_<version>_<arch>.deb), its
# documents (the machine-readable copyright file and the release notes as changelog.gz), and
# the message at the end of an installation into a prefix of one's own.
set(HYX_PACKAGE_MAINTAINER "Quorvane Hygrana Suite team <hygrana@quorvane.com>" CACHE STRING
  "The package's maintainer: a name and a mail address that reaches them")
set(HYX_HOMEPAGE "https://www.quorvane.com/hygrana" CACHE STRING
  "The program's home page, named in the package and its copyright file")
set(HYX_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

set(HYX_COPYRIGHT ${CMAKE_BINARY_DIR}/packaging/copyright)
configure_file(${HYX_PACKAGING_DIR}/copyright.in ${HYX_COPYRIGHT} @ONLY)
# The release notes: newest release first, one entry per release in the layout of Debian
# changelogs (a native package's changelog.gz is read as one), signed by the maintainer.
configure_file(${HYX_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(HYX_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${HYX_CHANGELOG}
  COMMAND ${HYX_GZIP} -9nf -k changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_target(hyx_changelog ALL DEPENDS ${HYX_CHANGELOG})
install(FILES ${HYX_COPYRIGHT} ${HYX_CHANGELOG} DESTINATION ${HYX_INSTALL_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hygrana)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "${HYX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${HYX_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "desktop program and command line for the HYX vapour-sorption instrument")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${HYX_PACKAGING_DIR}/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# After `cmake --install` (not inside the package, whose tools do this themselves): what the
# desktop needs to know about the new file types, and where the device rule has to go for
# udev, which reads /usr/lib/udev/rules.d and /etc/udev/rules.d only.
set(HYX_POST_INSTALL [[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(rule "${CMAKE_INSTALL_PREFIX}/@HYX_UDEV_RULES_DIR@/60-hygrana-hyx.rules")
    set(udevNote "")
    if(NOT "@HYX_UDEV_RULES_DIR@" MATCHES "^/" AND NOT CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
      set(udevNote "\nudev reads no rules from ${CMAKE_INSTALL_PREFIX}; to let the logged-in user open the instrument's cable, copy the rule and reload:\n    cp ${rule} /etc/udev/rules.d/\n    udevadm control --reload")
    endif()
    message(STATUS "Installed under ${CMAKE_INSTALL_PREFIX}. To register the file types (.hyx, .isotherm, .hconfig) with the desktop, run\n    update-mime-database ${CMAKE_INSTALL_PREFIX}/share/mime${udevNote}")
  endif()
]])
string(CONFIGURE "${HYX_POST_INSTALL}" HYX_POST_INSTALL @ONLY)
install(CODE "${HYX_POST_INSTALL}")
