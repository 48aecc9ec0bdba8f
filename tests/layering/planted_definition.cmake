# Copies the folders of the one-definition table from SOURCE_DIR to WORK,
# checks that the copy passes, then plants a second definition of each step
# (the table below) and expects CHECKER to fail with exactly one line
# naming the file, its line and the step.
foreach(variable CHECKER SOURCE_DIR WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "planted_definition.cmake needs -D${variable}=...")
    endif()
endforeach()

# Each row: the file planted in | the line planted (after two of its own;
# "@" stands for ";", which would split the row) | the report expected.
set(plants
    "meetings/zoom/zoom_service.cpp|void plantedHook(kvn::Compositor& c) { c.addFrameHook([](std::int64_t, double) {})@ }|meetings/zoom/zoom_service.cpp:3: a second return frame hook"
    "meetings/call/return_service.cpp|static void planted(const kvn::meeting::ReturnPorts& p) { p.addFrameHook({})@ }|meetings/call/return_service.cpp:3: a second return frame hook"
)

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DIR}/meetings DESTINATION ${WORK} FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h")

execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The unchanged copy fails the check (${result}):\n${output}")
endif()

set(failures "")
foreach(row IN LISTS plants)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 planted)
    list(GET fields 1 line)
    list(GET fields 2 expected)
    string(REPLACE "@" ";" line "${line}")
    set(target ${WORK}/${planted})
    file(READ ${target} original)
    file(WRITE ${target} "// planted\n\n${line}\n${original}")
    execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(WRITE ${target} "${original}")
    message("${planted}: ${output}")
    string(FIND "\n${output}" "\n${expected} (" at)
    string(REGEX MATCHALL "\n" lines "${output}")
    list(LENGTH lines count)
    if(NOT result EQUAL 1)
        string(APPEND failures "the copy in ${planted} was not caught (exit code ${result})\n")
    elseif(at EQUAL -1 OR NOT count EQUAL 1)
        string(APPEND failures "the copy in ${planted}: the report is not the one line \"${expected} (...)\"\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
