# Copies the library folders of SOURCE_DIR to WORK, plants what the check
# must let pass (a step in a comment, a test building packets by hand),
# checks that the copy passes, then plants one copy of a step at a time
# (the table below: a copy of its home file, or a line in the form an
# earlier copy of it had) and expects CHECKER to fail naming that file and
# that step, and no other file.
foreach(variable CHECKER SOURCE_DIR WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "planted_step.cmake needs -D${variable}=...")
    endif()
endforeach()

# Each row: the file planted @ a home file to copy, or "=" and a line (its
# semicolon added) @ the step.
set(plants
    "meetings/call/planted_rtp.cpp @ platform/rtc/rtp_packets.cpp @ RTP header reader"
    "meetings/jitsi/planted.cpp @ =std::size_t headerSize = 12 + 4 * std::size_t(data[0] & 0x0F) @ RTP header reader"
    "meetings/common/planted.cpp @ =return std::uint32_t(b[8]) << 24 | std::uint32_t(b[9]) << 16 @ RTP header reader"
    "meetings/media/planted_rtcp.cpp @ platform/rtc/rtcp_packets.cpp @ RTCP feedback writer"
    "meetings/media/planted.cpp @ =std::vector<uint8_t> out{0x81, 0xCE, 0x00, 0x02} @ RTCP feedback writer"
    "meetings/call/planted.cpp @ =out.push_back(205) @ RTCP feedback writer"
    "meetings/call/planted_reorder.cpp @ meetings/media/reorder_buffer.cpp @ reorder buffer"
    "harness/planted_h264.cpp @ meetings/media/h264_depacketizer.cpp @ H.264 depacketizer"
    "meetings/call/planted.h @ =const std::uint8_t nal = (payload[0] & 0xE0) | (header & 0x1F) @ H.264 depacketizer"
)

include(${CMAKE_CURRENT_LIST_DIR}/copy_libraries.cmake)
# What passes: a step's shape in comments, and a test's packets.
file(WRITE ${WORK}/meetings/media/planted_comment.cpp
    "// size_t header = 12 + 4 * size_t(data[0] & 0x0F);\n/* out.push_back(205);\n   60000, 300000 */\n")
file(WRITE ${WORK}/tests/meetmedia/planted_test.cpp "std::vector<uint8_t> nack{0x81, 0xCD, 0x00, 0x03};\n")

execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The copy with what passes fails the check (${result}):\n${output}")
endif()

set(failures "")
foreach(row IN LISTS plants)
    string(REPLACE " @ " ";" fields "${row}")
    list(GET fields 0 planted)
    list(GET fields 1 source)
    list(GET fields 2 step)
    if(source MATCHES "^=")
        string(SUBSTRING "${source}" 1 -1 text)
        string(APPEND text "\;\n")
    else()
        file(READ ${SOURCE_DIR}/${source} text)
    endif()
    file(WRITE ${WORK}/${planted} "${text}")
    execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(REMOVE ${WORK}/${planted})
    message("${planted} (${step}): ${output}")
    string(REGEX MATCHALL "[^\n]+" lines "${output}")
    set(named FALSE)
    set(others FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^${planted}:[0-9]+: a second ${step} \\(")
            set(named TRUE)
        else()
            set(others TRUE)
        endif()
    endforeach()
    if(NOT result EQUAL 1)
        string(APPEND failures "${planted} (${step}) was not caught (exit code ${result})\n")
    elseif(NOT named OR others)
        string(APPEND failures "${planted}: the report names more than \"${planted}: a second ${step}\"\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
