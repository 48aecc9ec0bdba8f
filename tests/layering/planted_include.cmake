# Copies the library folders of SOURCE_DIR to WORK, checks that the copy
# passes, then plants the lines of the table below (in rounds, no file
# twice in one) and expects CHECKER to fail with exactly one fault for each
# line planted, naming the file and its line: for an include, the folder
# included and the library whose DEPENDS lacks it; for a second definition
# of a step kept once, the step.
foreach(variable CHECKER SOURCE_DIR WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "planted_include.cmake needs -D${variable}=...")
    endif()
endforeach()

# Each row: the file planted in #|# the line planted ("@" stands for ";",
# which would split the row) #|# the report expected.
set(plants
    "render/compositor.cpp#|##include \"engine/engine.h\"#|#render/compositor.cpp:3: includes engine/, which render's DEPENDS does not name"
    # Into nested libraries: their files are theirs, not the outer folder's.
    "sources/browser/browser_module.cpp#|##include \"engine/engine.h\"#|#sources/browser/browser_module.cpp:3: includes engine/, which browser's DEPENDS does not name"
    "sources/capture/capture_module.cpp#|##include \"engine/engine.h\"#|#sources/capture/capture_module.cpp:3: includes engine/, which capture's DEPENDS does not name"
    # Out of them: their headers are theirs, not the outer folder's.
    "ui/main/main_window.cpp#|##include \"sources/browser/web_browser_source.h\"#|#ui/main/main_window.cpp:3: includes sources/browser/ (browser), which ui's DEPENDS does not name"
    "sources/capture/camera_source.cpp#|##include \"sources/browser/browser_rules.h\"#|#sources/capture/camera_source.cpp:3: includes sources/browser/ (browser), which capture's DEPENDS does not name"
    "sources/catalog.cpp#|##include \"sources/capture/camera_devices.h\"#|#sources/catalog.cpp:3: includes sources/capture/ (capture), which sources's DEPENDS does not name"
    # A second return frame hook: every return feed registers the one of
    # meetings/common/return_path.cpp.
    "meetings/zoom/zoom_service.cpp#|#void planted(kvn::Compositor& c) { c.addFrameHook([](std::int64_t, double) {})@ }#|#meetings/zoom/zoom_service.cpp:3: a second return frame hook"
    "meetings/call/return_service.cpp#|#static void planted(const kvn::meeting::ReturnPorts& p) { p.addFrameHook({})@ }#|#meetings/call/return_service.cpp:3: a second return frame hook"

    # Into a private part: whatever the DEPENDS, only its library's files.
    "meetings/media/video_receiver.cpp#|##include \"platform/rtc/impl/loop.h\"#|#meetings/media/video_receiver.cpp:3: includes platform/rtc/impl/, the private part of rtc"
    # Second readers and writers of packets, in the forms of the home's own
    # line and of the copies there were.
    "meetings/jitsi/jitsi_module.cpp#|#static const size_t planted = 12 + 4 * size_t(data[0] & 0x0f)@#|#meetings/jitsi/jitsi_module.cpp:3: a second RTP header reader"
    "meetings/common/rtp_demux.cpp#|#static const auto planted = [](const std::uint8_t* b) { return std::uint32_t(b[8]) << 24@ }@#|#meetings/common/rtp_demux.cpp:3: a second RTP header reader"
    "harness/rtc_echo.cpp#|#static const std::vector<uint8_t> planted{0x81, 0xCE, 0x00, 0x02}@#|#harness/rtc_echo.cpp:3: a second RTCP feedback writer"
    "meetings/call/nack_requester.cpp#|#static void planted(std::vector<std::uint8_t>& out) { out.push_back(205)@ }@#|#meetings/call/nack_requester.cpp:3: a second RTCP feedback writer"
    "meetings/media/video_chain.cpp#|#static const auto planted = [](int64_t wait) { return std::clamp<int64_t>(wait, 60000, 300000)@ }@#|#meetings/media/video_chain.cpp:3: a second reorder buffer"
    "meetings/call/video_receiver.cpp#|#static const auto planted = [](const uint8_t* p, uint8_t header) { return uint8_t((p[0] & 0xE0) | (header & 0x1F))@ }@#|#meetings/call/video_receiver.cpp:3: a second H.264 depacketizer"
    # Second readers of H.264's parameters, in the forms of the copies there were.
    "meetings/media/payload_map.cpp#|#static bool planted(const std::string& p) { return p.find(\"packetization-mode=1\") != std::string::npos@ }#|#meetings/media/payload_map.cpp:3: a second H.264 fmtp reader"
    "meetings/teams/offer_plan.cpp#|#static bool planted(const std::string& name) { return name == \"profile-level-id\"@ }#|#meetings/teams/offer_plan.cpp:3: a second H.264 fmtp reader"
    # The send side, in the forms of the copies there were: the calls' own
    # encoder, Opus, rate, key frames, feedback, picture and random source;
    # Teams' and MTS Link's line readers, Teams' chooser, the outputs' masker.
    "meetings/call/return_encoder.cpp#|#static void planted(AVCodecContext* c, int fps) { c->gop_size = 10 * fps@ }#|#meetings/call/return_encoder.cpp:3: a second return video encoder"
    "meetings/media/audio_sender.cpp#|#static const AVCodec* planted() { return avcodec_find_encoder_by_name(\"libopus\")@ }#|#meetings/media/audio_sender.cpp:3: a second Opus encoder"
    "meetings/call/session_return.cpp#|#static int planted(int target) { return target * 11 / 10 + 1@ }#|#meetings/call/session_return.cpp:3: a second send rate controller"
    "meetings/media/video_sender.cpp#|#static void planted(AVFrame* frame) { frame->pict_type = AV_PICTURE_TYPE_I@ }#|#meetings/media/video_sender.cpp:3: a second key-frame gate"
    "meetings/call/stats_line.cpp#|#static auto planted(const kvn::rtc::RtcpView& p) { return kvn::rtc::readReportBlocks(p)@ }#|#meetings/call/stats_line.cpp:3: a second send feedback keeper"
    "meetings/call/return_feed.h#|#struct Planted { std::vector<std::uint8_t> pixels@ int width@ }@#|#meetings/call/return_feed.h:3: a second NV12 picture"
    "meetings/call/session.cpp#|#static std::mt19937 planted{std::random_device{}()}@#|#meetings/call/session.cpp:3: a second random source"
    "meetings/mtslink/mtslink_sdp.cpp#|#static bool planted(const std::string& line) { return line.rfind(\"a=candidate:\", 0) == 0@ }#|#meetings/mtslink/mtslink_sdp.cpp:3: a second SDP reader"
    "meetings/teams/sdp_dialect.cpp#|#static bool planted(const std::string& line) { return line.compare(0, 9, \"a=rtpmap:\") == 0@ }#|#meetings/teams/sdp_dialect.cpp:3: a second SDP reader"
    "meetings/teams/offer_plan.cpp#|#static bool planted(const std::string& fmtp) { return fmtp.find(\"apt=\") != std::string::npos@ }#|#meetings/teams/offer_plan.cpp:3: a second payload chooser"
    "outputs/stream_targets.cpp#|#static bool planted(const std::string& key) { return key == \"passphrase\" || key == \"streamid\"@ }#|#outputs/stream_targets.cpp:3: a second address masker"
    # Second receive-side elements, in the forms of the copies there were
    # (a PLI written beside the feedback, NACKs from a second place, five
    # unwrappers, a demultiplexer's own routing, the calls' own Opus
    # decoder, two colour rules, two tables of rates).
    "meetings/media/video_receiver.cpp#|#static const auto planted = kvn::rtc::writePli(1, 2)@#|#meetings/media/video_receiver.cpp:3: a second receive feedback"
    "meetings/call/nack_requester.cpp#|#static const auto planted = kvn::rtc::writeNack(1, 2, {})@#|#meetings/call/nack_requester.cpp:3: a second receive feedback"
    "meetings/media/reorder_buffer.cpp#|#static long planted(long n, long h) { return n < h - 0x8000 ? n + 0x10000 : n@ }#|#meetings/media/reorder_buffer.cpp:3: a second sequence unwrapper"
    "meetings/media/recv_feedback.cpp#|#static int planted(unsigned short a, unsigned short b) { return int16_t(uint16_t(a - b))@ }#|#meetings/media/recv_feedback.cpp:3: a second sequence unwrapper"
    "meetings/common/rtp_demux.cpp#|#static bool planted(const std::map<unsigned, int>& bySsrc, const kvn::rtc::RtpHeader& header) { return bySsrc.count(header.ssrc) > 0@ }#|#meetings/common/rtp_demux.cpp:3: a second RTP router"
    "meetings/call/session.cpp#|#static auto planted = std::make_unique<kvn::telemost::OpusDecoder>()@#|#meetings/call/session.cpp:3: a second audio receiver"
    "meetings/call/decoded_frame.cpp#|#static int planted(const AVFrame* p) { return p->colorspace == AVCOL_SPC_BT709 ? 709 : 601@ }#|#meetings/call/decoded_frame.cpp:3: a second colour rule"
    "meetings/zoom/picture_blocks.cpp#|#static int planted(int height) { return height >= 720 ? 709 : 601@ }#|#meetings/zoom/picture_blocks.cpp:3: a second colour rule"
    "meetings/call/guest_source.cpp#|#static const double planted[] = {23.976, 24, 25, 29.97, 30, 48, 50, 59.94, 60}@#|#meetings/call/guest_source.cpp:3: a second rate snapper"
)

# The copy: the top-level list and every folder it adds that holds a library
# (nested libraries come along inside their outer folder).
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${WORK})
file(READ ${SOURCE_DIR}/CMakeLists.txt top)
string(REGEX MATCHALL "add_subdirectory\\([^)]+\\)" added "${top}")
foreach(call IN LISTS added)
    string(REGEX REPLACE "add_subdirectory\\(([^ )]+).*" "\\1" folder "${call}")
    file(GLOB_RECURSE lists ${SOURCE_DIR}/${folder}/CMakeLists.txt)
    set(library FALSE)
    foreach(list IN LISTS lists)
        file(STRINGS ${list} declares REGEX "kvn_add_(library|service)\\(")
        if(declares)
            set(library TRUE)
        endif()
    endforeach()
    if(library)
        get_filename_component(parent ${WORK}/${folder} DIRECTORY)
        file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${parent}
            FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h" PATTERN "CMakeLists.txt")
    endif()
endforeach()

# What passes: a step's shape in comments, and a test's packets.
file(WRITE ${WORK}/meetings/media/planted_comment.cpp
    "// size_t header = 12 + 4 * size_t(data[0] & 0x0F)\;\n/* out.push_back(205)\;\n   60000, 300000 */\n")
file(WRITE ${WORK}/tests/meetmedia/planted_test.cpp "std::vector<uint8_t> nack{0x81, 0xCD, 0x00, 0x03}\;\n")
execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The unchanged copy fails the check (${result}):\n${output}")
endif()

# The plants go in rounds, each planting one line in as many files as it
# can (no file twice): every run of the checker reads the whole copy, and a
# round's report must be exactly its plants' lines, one each.
set(rounds "")
set(round_count 0)
foreach(row IN LISTS plants)
    string(REPLACE "#|#" ";" fields "${row}")
    list(GET fields 0 planted)
    set(round 0)
    while(round LESS round_count)
        list(FIND round_${round}_files "${planted}" found)
        if(found EQUAL -1)
            break()
        endif()
        math(EXPR round "${round} + 1")
    endwhile()
    if(round EQUAL round_count)
        math(EXPR round_count "${round_count} + 1")
        set(round_${round}_files "")
        set(round_${round}_rows "")
    endif()
    list(APPEND round_${round}_files "${planted}")
    string(REPLACE ";" "@" row_kept "${row}")
    list(APPEND round_${round}_rows "${row_kept}")
endforeach()

set(failures "")
math(EXPR last_round "${round_count} - 1")
foreach(round RANGE ${last_round})
    set(originals "")
    foreach(row IN LISTS round_${round}_rows)
        string(REPLACE "#|#" ";" fields "${row}")
        list(GET fields 0 planted)
        list(GET fields 1 line)
        string(REPLACE "@" ";" line "${line}")
        set(target ${WORK}/${planted})
        if(NOT EXISTS ${target})
            message(FATAL_ERROR "No ${target} to plant an include in")
        endif()
        file(READ ${target} original_${round}_${planted})
        file(WRITE ${target} "// planted\n\n${line}\n${original_${round}_${planted}}")
    endforeach()
    execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message("Round ${round} (${round_${round}_files}):\n${output}")
    string(REGEX MATCHALL "\n" lines "${output}")
    list(LENGTH lines count)
    list(LENGTH round_${round}_rows planted_count)
    if(NOT count EQUAL planted_count)
        string(APPEND failures "round ${round}: ${count} report lines for ${planted_count} planted ones\n")
    endif()
    foreach(row IN LISTS round_${round}_rows)
        string(REPLACE "#|#" ";" fields "${row}")
        list(GET fields 0 planted)
        list(GET fields 1 line)
        list(GET fields 2 expected)
        string(REPLACE "@" ";" line "${line}")
        file(WRITE ${WORK}/${planted} "${original_${round}_${planted}}")
        string(FIND "\n${output}" "\n${expected} (" at)
        if(NOT result EQUAL 1)
            string(APPEND failures "${line} in ${planted} was not caught (exit code ${result})\n")
        elseif(at EQUAL -1)
            string(APPEND failures "${line} in ${planted}: the report lacks the line \"${expected} (...)\"\n")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
