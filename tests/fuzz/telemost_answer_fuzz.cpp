// What the Telemost service sends: a conference answer, a signalling
// message as the trace copies it, and typed or pasted meeting links.
#include "meetings/telemost/conference.h"
#include "meetings/telemost/meeting_link.h"
#include "meetings/telemost/signalling_text.h"
#include "model/json.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    (void)kvn::telemost::meetingNumber(kvn::telemost::normalizeLink(typed));
    kvn::Json answer;
    try {
        answer = kvn::parseJson(text);
    } catch (const std::exception&) {
        return 0;
    }
    kvn::telemost::JoinInfo info;
    std::string error;
    (void)kvn::telemost::parseJoinAnswer(answer, info, error);
    (void)kvn::telemost::tracedText(answer, 200);
    (void)kvn::telemost::wireText(answer);
    return 0;
}
