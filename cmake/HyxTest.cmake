find_package(GTest REQUIRED)
set(TEST_DATA_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures")

# add_hyx_test(name source... [LIBS lib...] [LABELS label...] [XVFB])
# One test program per source group; it links the libraries, never application sources.
function(add_hyx_test name)
  cmake_parse_arguments(T "XVFB" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE hyxcore hyx_testsupport ${T_LIBS} GTest::gtest GTest::gmock
    GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${TEST_DATA_DIR}"
    HYX_BINARY_DIR="${CMAKE_BINARY_DIR}" HYX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS "${T_LABELS}"
    ENVIRONMENT "HYX_PYTHON=/usr/bin/python3;HYX_CATALOG=${CMAKE_BINARY_DIR}/tests/catalog.sqlite")
endfunction()
