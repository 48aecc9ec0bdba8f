// A guest's "/call/join" and "/call/hangup" bodies, from any bytes (no
// password is needed to send one): read by the one JSON reader, then into
// the join's and the hang-up's fields. Nothing may crash or throw; a
// guest's name is valid UTF-8, never empty, starts with no white space and
// has at most 60 characters (it is trimmed before it is cut), and every
// field can be written into the answers and the log.
#include "meetings/call/guest_messages.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::Json body;
    try {
        body = kvn::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        body = kvn::Json();  // what the hang-up goes on with; a join answers 400
    }
    const kvn::call::JoinRequest join = kvn::call::readJoinRequest(body);
    const QString name = QString::fromStdString(join.name);
    if (join.name.empty() || name.toUcs4().size() > 60 || name.front().isSpace() || name.toStdString() != join.name)
        std::abort();  // also: not valid UTF-8 (the round trip through QString would change it)
    (void)kvn::dumpJson(kvn::Json{{"name", join.name}});
    const kvn::call::HangupRequest hangup = kvn::call::readHangupRequest(body);
    (void)std::strtoull(hangup.id.c_str(), nullptr, 10);
    return 0;
}
