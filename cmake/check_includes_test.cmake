# Proves the include checker catches what it must: runs it over a fixture tree of planted crossings and
# requires a failure that reports exactly the lines in the fixture's expected.txt.
cmake_minimum_required(VERSION 3.25)

set(fixture ${CMAKE_CURRENT_LIST_DIR}/../tests/support/include_rules_fixture)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${fixture} -P ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "the checker passed a tree with planted crossings:\n${err}")
endif()
string(REGEX MATCHALL "[^\n]*: includes [^\n]*" found "${err}")
file(STRINGS ${fixture}/expected.txt expected)
if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n" found_text "${found}")
    string(REPLACE ";" "\n" expected_text "${expected}")
    message(FATAL_ERROR "reported:\n${found_text}\nexpected:\n${expected_text}")
endif()
message("the checker reports every planted crossing")
