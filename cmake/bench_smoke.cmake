# The ctest "bench.<name>": one benchmark program runs its first case once,
# so that a program that no longer builds, starts or gets through a case
# fails the suite. Its figures are not judged here (a shared machine makes
# them noise); bench/ is where they are read.
#
# Called by ctest as a script with PROGRAM (the benchmark program), CASE (the
# name of its first case, "" when its first source registers none the usual
# way: the program's own list then names it) and HOME (an empty folder of
# its own for what the program keeps between runs).
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
set(ENV{HOME} "${HOME}")
set(ENV{XDG_CONFIG_HOME} "${HOME}/.config")
set(ENV{XDG_DATA_HOME} "${HOME}/.local/share")
set(ENV{XDG_CACHE_HOME} "${HOME}/.cache")
# Sound libraries make a runtime folder in /tmp when none is set.
file(MAKE_DIRECTORY "${HOME}/run")
file(CHMOD "${HOME}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{XDG_RUNTIME_DIR} "${HOME}/run")
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} UTC)

if(CASE STREQUAL "")
    # The first run the program lists, arguments and all, alone.
    execute_process(COMMAND "${PROGRAM}" --benchmark_list_tests=true
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} could not list its cases (${result}):\n${errors}")
    endif()
    # A program may print its own lines (the GPU it opened) among the names.
    string(REGEX MATCH "(^|\n)[A-Za-z_][A-Za-z0-9_]*(/[^ \n]*)?(\n|$)" CASE "${listing}")
    string(STRIP "${CASE}" CASE)
    if(CASE STREQUAL "")
        message(FATAL_ERROR "${PROGRAM} lists no cases:\n${errors}")
    endif()
    string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" pattern "${CASE}")
    set(filter "^${pattern}$")
else()
    # The case as registered: every run of its name ("<name>/iterations:1").
    set(pattern "${CASE}")
    set(filter "^${CASE}(/|$)")
endif()

# A minimum time of 0 ends a case after its first batch of one iteration;
# cases that fix their own iterations keep them.
execute_process(COMMAND "${PROGRAM}" "--benchmark_filter=${filter}" --benchmark_min_time=0
        --benchmark_repetitions=1
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed in ${CASE} (${result})")
endif()
if(errors MATCHES "Failed to match any benchmarks" OR NOT output MATCHES "(^|\n)${pattern}[/ ]")
    message(FATAL_ERROR "${PROGRAM} ran no case named ${CASE}")
endif()
