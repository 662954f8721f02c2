# The help book: the HTML pages of resources/help zipped into resources/hyxdownloader.htb
# beside the desktop program.
file(GLOB HYX_HELP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/help/*)
set(HYX_HELP_BOOK ${CMAKE_BINARY_DIR}/resources/hyxdownloader.htb)
set(HYX_HELP_NAMES)
foreach(f ${HYX_HELP_SOURCES})
  get_filename_component(n ${f} NAME)
  list(APPEND HYX_HELP_NAMES ${n})
endforeach()
add_custom_command(OUTPUT ${HYX_HELP_BOOK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${CMAKE_COMMAND} -E tar cf ${HYX_HELP_BOOK} --format=zip ${HYX_HELP_NAMES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help
  DEPENDS ${HYX_HELP_SOURCES}
  COMMENT "Zipping the help book")
add_custom_target(hyx_help_book ALL DEPENDS ${HYX_HELP_BOOK})
if(TARGET hygrana)
  add_dependencies(hygrana hyx_help_book)
endif()
