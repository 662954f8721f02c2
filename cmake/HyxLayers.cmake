# hyx_layer(name [DEPENDS layer...]): the static library hyx_<name> from src/core/<name>.
# Each layer gets an include root of its own under the build tree in which only its own
# folder appears, so "comm/serial_comm.h" cannot be found from a layer that may not use comm:
# a dependency against the arrows is a compile error, not a convention.
set(HYX_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)
set(HYX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

function(hyx_layer name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  set(root ${HYX_LAYER_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/core/${name} ${root}/${name} SYMBOLIC)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/core/${name}/*.cpp)
  set(deps)
  foreach(d ${L_DEPENDS})
    list(APPEND deps hyx_${d})
  endforeach()
  if(sources)
    add_library(hyx_${name} STATIC ${sources})
    target_include_directories(hyx_${name} PUBLIC ${root})
    target_link_libraries(hyx_${name} PUBLIC ${deps})
  else()
    add_library(hyx_${name} INTERFACE)
    target_include_directories(hyx_${name} INTERFACE ${root})
    target_link_libraries(hyx_${name} INTERFACE ${deps})
  endif()
endfunction()

# Names and version, from the project() line alone.
configure_file(${CMAKE_SOURCE_DIR}/cmake/app_identity.h.in
  ${HYX_GENERATED_DIR}/support/app_identity.h @ONLY)
