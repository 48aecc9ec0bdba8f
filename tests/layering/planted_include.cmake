# Copies the library folders of SOURCE_DIR to WORK, checks that the copy
# passes, then plants one include at a time (the table below) and expects
# CHECKER to fail on each with exactly one fault naming the file, its line,
# the folder included and the library whose DEPENDS lacks it.
foreach(variable CHECKER SOURCE_DIR WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "planted_include.cmake needs -D${variable}=...")
    endif()
endforeach()

# Each row: the file planted in | what it includes | the report expected.
set(plants
    "render/compositor.cpp|engine/engine.h|render/compositor.cpp:3: includes engine/, which render's DEPENDS does not name"
    # Into nested libraries: their files are theirs, not the outer folder's.
    "sources/browser/browser_module.cpp|engine/engine.h|sources/browser/browser_module.cpp:3: includes engine/, which browser's DEPENDS does not name"
    "sources/capture/capture_module.cpp|engine/engine.h|sources/capture/capture_module.cpp:3: includes engine/, which capture's DEPENDS does not name"
    # Out of them: their headers are theirs, not the outer folder's.
    "ui/main/main_window.cpp|sources/browser/web_browser_source.h|ui/main/main_window.cpp:3: includes sources/browser/ (browser), which ui's DEPENDS does not name"
    "sources/capture/camera_source.cpp|sources/browser/browser_rules.h|sources/capture/camera_source.cpp:3: includes sources/browser/ (browser), which capture's DEPENDS does not name"
    "sources/catalog.cpp|sources/capture/camera_devices.h|sources/catalog.cpp:3: includes sources/capture/ (capture), which sources's DEPENDS does not name"
    # Into a private part: whatever the DEPENDS, only its library's files.
    "meetings/media/video_receiver.cpp|platform/rtc/impl/loop.h|meetings/media/video_receiver.cpp:3: includes platform/rtc/impl/, the private part of rtc"
)

include(${CMAKE_CURRENT_LIST_DIR}/copy_libraries.cmake)

execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The unchanged copy fails the check (${result}):\n${output}")
endif()

set(failures "")
foreach(row IN LISTS plants)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 planted)
    list(GET fields 1 include)
    list(GET fields 2 expected)
    set(target ${WORK}/${planted})
    if(NOT EXISTS ${target})
        message(FATAL_ERROR "No ${target} to plant an include in")
    endif()
    file(READ ${target} original)
    file(WRITE ${target} "// planted\n\n#include \"${include}\"\n${original}")
    execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(WRITE ${target} "${original}")
    message("${include} in ${planted}: ${output}")
    string(FIND "\n${output}" "\n${expected} (" at)
    string(REGEX MATCHALL "\n" lines "${output}")
    list(LENGTH lines count)
    if(NOT result EQUAL 1)
        string(APPEND failures "${include} in ${planted} was not caught (exit code ${result})\n")
    elseif(at EQUAL -1 OR NOT count EQUAL 1)
        string(APPEND failures "${include} in ${planted}: the report is not the one line \"${expected} (...)\"\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
