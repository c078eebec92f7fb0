# Each folder is one library made of the sources it holds, so adding a file needs no edit here.
function(vaxo_folder_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest program per test folder, discovered by CTest.
function(vaxo_test_folder name dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found} ${ARGN})
  vaxo_warnings(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  # A folder may ask for more of each test (VAXO_TEST_PROPERTIES), as the windowed ones do.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name} ${VAXO_TEST_PROPERTIES})
endfunction()
