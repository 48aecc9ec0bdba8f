// Session descriptions as any WebRTC peer may send them: read, every
// section and attribute looked at, H.264's parameters answered, written,
// read again; the text written is read back to the same text (a fixed
// point), and so is an H.264 answer.
#include "platform/rtc/description.h"
#include "platform/rtc/h264_parameters.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

using kvn::rtc::Description;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Description description(text, Description::Type::Offer);
        description.iceUfrag();
        description.role();
        for (const auto& print : description.fingerprints())
            print.isValid();
        for (const auto& candidate : description.candidates())
            candidate.family();
        for (int i = 0; i < description.mediaCount(); ++i) {
            auto section = description.media(i);
            if (auto* media = std::get_if<Description::Media*>(&section)) {
                for (int pt : (*media)->payloadTypes())
                    if (auto* map = (*media)->rtpMap(pt)) {
                        map->removeFeedback("transport-cc");
                        // An H.264 answer answers itself the same way.
                        if (const auto answer = kvn::rtc::answerH264(*map); answer && kvn::rtc::answerH264(*answer) != answer)
                            abort();
                    }
                kvn::rtc::bestH264(**media);
                for (int id : (*media)->extIds())
                    (*media)->extMap(id);
                (*media)->getSSRCs();
            }
        }
        const std::string written = description.generateSdp();
        const Description again(written, Description::Type::Offer);
        if (again.generateSdp() != written)
            abort();
    } catch (const std::invalid_argument&) {
        // refused with a reason: what bad input should get
    } catch (const std::length_error&) {
    }
    return 0;
}
