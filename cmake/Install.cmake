# Installation as a Linux desktop program, and the .deb package (cpack in the build folder).
#   <prefix>/bin                      hygrana, hyxtool, hyx-sim
#   <prefix>/share/hygrana/resources  the help book and the program's resource files; the
#                                     programs find it as ../share/hygrana/resources from bin
#   <prefix>/share/hygrana/samples    sample test files
#   <prefix>/share/doc/hygrana        README, the help pages, copyright and changelog.gz
# plus the desktop entry, AppStream metadata, MIME types, icons, man pages and the udev rule.
include(GNUInstallDirs)
# Folders rwxr-xr-x whatever the builder's umask, as Debian's tools expect of a package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(HYX_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/hygrana)
set(HYX_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/hygrana)
set(HYX_APP_ID com.quorvane.Hygrana)
set(HYX_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
  "Where the udev rule for the instrument's cable goes, relative to the prefix")
set(HYX_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS hyxtool hyx-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET hygrana)
  install(TARGETS hygrana RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${HYX_HELP_BOOK} DESTINATION ${HYX_INSTALL_DATA}/resources)
endif()

# Resource files sit directly in resources/; its sub-folders are sources of other things.
file(GLOB HYX_RESOURCE_FILES LIST_DIRECTORIES false ${CMAKE_SOURCE_DIR}/resources/*)
if(HYX_RESOURCE_FILES)
  install(FILES ${HYX_RESOURCE_FILES} DESTINATION ${HYX_INSTALL_DATA}/resources)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/samples/ DESTINATION ${HYX_INSTALL_DATA}/samples
  FILES_MATCHING PATTERN "*.hyx" PATTERN "*.isotherm" PATTERN "*.hconfig")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${HYX_INSTALL_DOC})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${HYX_INSTALL_DOC}/help
  FILES_MATCHING PATTERN "*.html")

# Man pages carry the version; they are installed compressed, as Debian expects.
set(HYX_MAN_PAGES hyxtool.1 hyx-sim.1)
if(TARGET hygrana)
  list(APPEND HYX_MAN_PAGES hygrana.1)
endif()
find_program(HYX_GZIP gzip REQUIRED)
set(HYX_MAN_OUTPUTS)
foreach(page ${HYX_MAN_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/resources/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${HYX_GZIP} -9nf -k ${page}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page})
  list(APPEND HYX_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(hyx_man_pages ALL DEPENDS ${HYX_MAN_OUTPUTS})
install(FILES ${HYX_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Desktop integration.
install(FILES ${HYX_DESKTOP_DIR}/hygrana-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME hygrana.xml)
install(DIRECTORY ${HYX_DESKTOP_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
install(FILES ${HYX_DESKTOP_DIR}/60-hygrana-hyx.rules DESTINATION ${HYX_UDEV_RULES_DIR})
set(HYX_METAINFO ${CMAKE_BINARY_DIR}/${HYX_APP_ID}.metainfo.xml)
configure_file(${HYX_DESKTOP_DIR}/${HYX_APP_ID}.metainfo.xml.in ${HYX_METAINFO} @ONLY)
if(TARGET hygrana)
  install(FILES ${HYX_DESKTOP_DIR}/${HYX_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${HYX_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The staged installation: install into a temporary prefix and run the programs from there.
if(HYX_BUILD_TESTS AND TARGET hygrana)
  add_test(NAME install_staged
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/staged_install.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_SOURCE_DIR} ${HYX_APP_ID})
  set_tests_properties(install_staged PROPERTIES LABELS install TIMEOUT 600)
  # cpack builds the tree's "preinstall" target first: it waits for the other tests that
  # build in the tree.
  add_test(NAME install_package
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/package_check.sh ${CMAKE_BINARY_DIR}
      ${PROJECT_VERSION})
  set_tests_properties(install_package PROPERTIES LABELS install TIMEOUT 900
    RESOURCE_LOCK build_tree)
endif()
if(HYX_BUILD_TESTS)
  add_test(NAME install_no_build_paths
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/no_build_paths.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_no_build_paths PROPERTIES LABELS install TIMEOUT 600)
endif()

include(cmake/packaging.cmake)
