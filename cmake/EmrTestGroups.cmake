# Run by ctest (through a test include file of emr_test): lists the cases of one GoogleTest
# program and adds one ctest test per test suite, running that suite's cases in one process.
# A process per case spent most of its time starting Qt and copying the schema; a suite's
# cases still each run and a failure still names its case in the output.
#
# Input variables: EMR_TEST_PROGRAM, EMR_TEST_NAME, EMR_TEST_LIST (the file written),
# EMR_TEST_ENV (the environment, a list), EMR_TEST_DIR (working folder).

# The tests' environment for the listing, put back afterwards (ctest runs every test from here).
set(saved "")
foreach(pair IN LISTS EMR_TEST_ENV)
  string(REGEX MATCH "^[^=]+" key "${pair}")
  string(REGEX REPLACE "^[^=]+=" "" value "${pair}")
  list(APPEND saved "${key}")
  if(DEFINED ENV{${key}})
    set(saved_${key} "$ENV{${key}}")
  endif()
  set(ENV{${key}} "${value}")
endforeach()
execute_process(
  COMMAND "${EMR_TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${EMR_TEST_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
foreach(key IN LISTS saved)
  if(DEFINED saved_${key})
    set(ENV{${key}} "${saved_${key}}")
  else()
    unset(ENV{${key}})
  endif()
endforeach()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EMR_TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# Suites are the lines that do not start with blanks: "Suite." or "Prefix/Suite/0.  # …".
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

set(script "")
foreach(suite IN LISTS suites)
  set(test "${EMR_TEST_NAME}:${suite}")
  string(APPEND script
    "add_test([==[${test}]==] [==[${EMR_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${EMR_TEST_DIR}]==]"
    " ENVIRONMENT [==[${EMR_TEST_ENV}]==])\n")
endforeach()
if(suites STREQUAL "")
  string(APPEND script "add_test([==[${EMR_TEST_NAME}:none]==] [==[${EMR_TEST_PROGRAM}]==])\n")
endif()
file(WRITE "${EMR_TEST_LIST}" "${script}")
