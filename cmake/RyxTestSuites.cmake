# Run by CTest before it runs anything (a TEST_INCLUDE_FILES entry written by ryx_add_tests):
# registers one test per GoogleTest suite of a test program. The suites are listed again only
# when the program is newer than the last list.
# In: RYX_TEST_PROGRAM, RYX_TEST_NAME (prefix of the test names), RYX_TEST_LABEL, RYX_TEST_DIR
# (working directory), RYX_TEST_ENV (environment of the tests), RYX_TEST_LIST (the cached list).

if(NOT EXISTS "${RYX_TEST_PROGRAM}")
  # Fails when run, and so tells that the program was not built.
  add_test("${RYX_TEST_NAME}_NOT_BUILT" "${RYX_TEST_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${RYX_TEST_LIST}" OR "${RYX_TEST_PROGRAM}" IS_NEWER_THAN "${RYX_TEST_LIST}")
  execute_process(COMMAND "${RYX_TEST_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${RYX_TEST_DIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # Runs the listing again as a test, so that its failure and output are reported.
    set(tests "add_test([=[${RYX_TEST_NAME}.LIST]=] [=[${RYX_TEST_PROGRAM}]=] --gtest_list_tests)\n")
  else()
    # Suites start their line and end in a dot ("Suite." or "Prefix/Suite.  # TypeParam = int");
    # the tests under them are indented.
    string(REGEX MATCHALL "\n[A-Za-z0-9_/]+\\." suites "\n${listing}")
    set(tests "")
    foreach(suite IN LISTS suites)
      string(REGEX REPLACE "^\n(.*)\\.$" "\\1" suite "${suite}")
      set(name "${RYX_TEST_NAME}.${suite}")
      string(APPEND tests
        "add_test([=[${name}]=] [=[${RYX_TEST_PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
        "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${RYX_TEST_DIR}]=]"
        " LABELS [=[${RYX_TEST_LABEL}]=] ENVIRONMENT [=[${RYX_TEST_ENV}]=])\n")
    endforeach()
  endif()
  file(WRITE "${RYX_TEST_LIST}" "${tests}")
endif()
include("${RYX_TEST_LIST}")
