# Turns a GoogleTest program into one ctest test per test suite
# ("<folder>.<Suite>", run with --gtest_filter=<Suite>.*). ctest includes the
# file this writes before it runs any test (PRE_TEST, as gtest_discover_tests
# does), so the list follows the program after every build.
#
# One process a suite instead of one a test: starting a Qt application, an
# X connection and a GL context costs 0.1 to 0.5 s, and most tests take far
# less than that; in a suite its tests share one start. ctest still reruns a
# suite that failed (make test's second run) and prints its whole output.
#
# Called by ctest as a script with: PROGRAM, FOLDER, LAUNCHER (the command
# that runs the program under its environment, ";"-separated), SERIAL (a
# ";"-separated list of suites that run alone), OWN_DISPLAY (suites run under
# DISPLAY_WRAPPER, an X server of their own), PROPERTIES (extra test
# properties, ";"-separated pairs), OUT (the file to write).
cmake_minimum_required(VERSION 3.20)

# The list is made again when the program, its environment or the suites' placing
# changed.
set(placing "${LAUNCHER}|${SERIAL}|${OWN_DISPLAY}|${PROPERTIES}")
set(kept_placing "")
if(EXISTS "${OUT}.placing")
    file(READ "${OUT}.placing" kept_placing)
endif()
if(EXISTS "${OUT}" AND NOT EXISTS "${OUT}.failed" AND NOT "${PROGRAM}" IS_NEWER_THAN "${OUT}"
   AND kept_placing STREQUAL placing)
    return()
endif()
file(REMOVE "${OUT}.failed")
file(WRITE "${OUT}.placing" "${placing}")

# The listing draws nothing: Qt's offscreen platform lists a GUI program's
# tests where no X display is (`ctest -N` on a headless machine), while
# the tests themselves run on the platform the launcher pins.
execute_process(COMMAND ${LAUNCHER} ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    # A program that cannot even list its tests still gets a test: the
    # listing itself, which fails again with what it said, instead of
    # nothing running at all; the next ctest lists again.
    string(REPLACE ";" " " launcher_text "${LAUNCHER}")
    file(WRITE "${OUT}" "add_test([==[${FOLDER}.listing]==] ${launcher_text} [==[${PROGRAM}]==] --gtest_list_tests)\n")
    file(WRITE "${OUT}.failed" "${errors}")
    return()
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
    # A suite line starts in column 1 and ends with "."; test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES suites)

set(quoted_launcher)
foreach(word IN LISTS LAUNCHER)
    string(APPEND quoted_launcher " [==[${word}]==]")
endforeach()

set(script "")
foreach(suite IN LISTS suites)
    set(name "${FOLDER}.${suite}")
    set(wrapper "")
    if(suite IN_LIST OWN_DISPLAY)
        set(wrapper " [==[sh]==] [==[${DISPLAY_WRAPPER}]==]")
    endif()
    string(APPEND script "add_test([==[${name}]==]${wrapper}${quoted_launcher} [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
    set(props TIMEOUT 300 ${PROPERTIES})
    if(suite IN_LIST SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    set(quoted_props)
    foreach(word IN LISTS props)
        string(APPEND quoted_props " [==[${word}]==]")
    endforeach()
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${quoted_props})\n")
endforeach()
file(WRITE "${OUT}" "${script}")
