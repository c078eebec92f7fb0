# Each folder is one library made of the sources it holds, so adding a file needs no edit here.
function(vaxo_folder_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest program per test folder, discovered by CTest:
#   vaxo_test_folder(<name> <folder> [SOURCES <further sources>...] [LIBRARIES <libraries>...])
# The program is made of the folder's *_test.cpp files (and below it) and the further sources, and
# links GoogleTest and the libraries named.
function(vaxo_test_folder name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vaxo_test_folder(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found} ${arg_SOURCES})
  vaxo_warnings(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${arg_LIBRARIES})
  # A folder may ask for more of each test (VAXO_TEST_PROPERTIES), as the windowed ones do.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name} ${VAXO_TEST_PROPERTIES})
endfunction()

# A library's headers are named "<folder>/<name>.h" and found through an include root of its own
# that holds only that folder (a link into src/), so a library sees its own headers and those of
# the libraries it links, and an include against the arrows does not compile. Where no link can be
# made (Windows without the right to make one) the root is src/ itself; the layering test
# (tests/support/check_layering.sh) still checks the arrows on Linux.
function(vaxo_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} RESULT failed SYMBOLIC)
  if(failed)
    message(STATUS "${target} sees all of src/: no link for its include root (${failed})")
    set(root ${PROJECT_SOURCE_DIR}/src)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
