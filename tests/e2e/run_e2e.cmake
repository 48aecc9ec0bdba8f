# Runs one end-to-end script (cmake -P; see CMakeLists.txt):
#   kavren --user-data WORK/data --eval SCRIPT --eval-wait 0
#          --snapshot snapshot.png --quit-after-snapshot
# in WORK, started afresh, and fails on a missing or "ERROR" "[eval]" line, a
# "[later] ERROR" line, a snapshot that was not saved, a time-out, a crash or
# a non-zero exit code. The program's output is shown in every case.
foreach(variable KAVREN SCRIPT WORK SETTINGS TIME_LIMIT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "run_e2e.cmake needs -D${variable}=...")
    endif()
endforeach()
if(NOT EXISTS ${SCRIPT})
    message(FATAL_ERROR "No test script ${SCRIPT}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/home/run)
file(CHMOD ${WORK}/home/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(COPY_FILE ${SETTINGS} ${WORK}/data/settings.json)

# A home of its own: nothing of the user's, nothing shared between runs.
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/home/.local/share)
set(ENV{XDG_CONFIG_HOME} ${WORK}/home/.config)
set(ENV{XDG_CACHE_HOME} ${WORK}/home/.cache)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/home/run)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} UTC)
set(ENV{KVN_AUDIO_BACKEND} null)
set(ENV{QT_QPA_PLATFORM} xcb)

set(command ${KAVREN} --user-data ${WORK}/data --eval ${SCRIPT} --eval-wait 0
    --snapshot snapshot.png --quit-after-snapshot)
if("$ENV{DISPLAY}" STREQUAL "")
    find_program(KVN_XVFB_RUN xvfb-run)
    if(NOT KVN_XVFB_RUN)
        message(FATAL_ERROR "No X display and no xvfb-run")
    endif()
    set(command ${KVN_XVFB_RUN} -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" ${command})
endif()

execute_process(COMMAND ${command}
    WORKING_DIRECTORY ${WORK}
    TIMEOUT ${TIME_LIMIT}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
message("---- standard output\n${output}---- standard error\n${errors}----")

set(failures)
if(result MATCHES "timeout")
    list(APPEND failures "no end within ${TIME_LIMIT} s")
elseif(NOT result MATCHES "^[0-9]+$")
    list(APPEND failures "crashed: ${result}")
elseif(NOT result EQUAL 0)
    list(APPEND failures "exit code ${result}")
endif()
if(output MATCHES "(^|\n)\\[eval\\] ([^\n]*)")
    set(outcome "${CMAKE_MATCH_2}")
    if(outcome MATCHES "^ERROR")
        list(APPEND failures "the script failed: ${outcome}")
    endif()
else()
    list(APPEND failures "no [eval] line")
endif()
if(output MATCHES "(^|\n)(\\[later\\] ERROR [^\n]*)")
    list(APPEND failures "${CMAKE_MATCH_2}")
endif()
if(NOT output MATCHES "(^|\n)\\[snapshot\\] snapshot.png ok\n" OR NOT EXISTS ${WORK}/snapshot.png)
    list(APPEND failures "no snapshot")
endif()
if(failures)
    list(JOIN failures "; " text)
    message(FATAL_ERROR "e2e ${SCRIPT}: ${text}")
endif()
