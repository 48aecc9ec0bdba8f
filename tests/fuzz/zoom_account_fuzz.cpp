// The Zoom account's outside bytes, from any input: its account file read
// at start, the Kavren server's answers (a token renewal, the SDK
// signature) and the Zoom REST answers (ZAK, recording token, profile,
// hosted meetings), each handed to the real account and REST calls over
// links that answer at once. Nothing may crash, throw or overflow (the
// sanitizers watch every number read), and every text read can be written
// again.
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/zoom_account.h"
#include "meetings/zoom/zoom_rest.h"
#include "model/json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

namespace {

// The seal's key and the account file live in a folder of this process.
QTemporaryDir& home()
{
    static QTemporaryDir folder;
    return folder;
}

kvn::Json answerOf(const std::string& text)
{
    const kvn::Json parsed = kvn::tryParseJson(text);
    return parsed.is_object() ? parsed : kvn::Json::object();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("XDG_CONFIG_HOME", home().filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home().filePath(QStringLiteral("data")).toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::zoom;
    FuzzedDataProvider input(data, size);
    const std::int64_t now = 1700000000;
    const int serverStatus = input.PickValueInArray({200, 400, 401, 500, 0});
    const int restStatus = input.PickValueInArray({200, 404});
    const std::string file = input.ConsumeRandomLengthString(2048);
    const kvn::Json server = answerOf(input.ConsumeRandomLengthString(2048));
    const kvn::Json rest = answerOf(input.ConsumeRemainingBytesAsString());

    AccountLinks links;
    links.now = [now] { return now; };
    links.server = [&](const std::string&, const kvn::Json&, ServerDone done) { done(serverStatus, server, {}); };
    links.rest = [&](const std::string&, const std::string&, ServerDone done) { done(restStatus, rest, {}); };
    links.browser = [](const std::string&) {};
    links.file = home().filePath(QStringLiteral("zoom-account.json"));
    QFile out(links.file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    out.write(file.data(), qint64(file.size()));
    out.close();

    Account account(links);
    (void)account.status();
    account.withAccess([](const std::string&, const std::string&) {});
    listMeetings(account, [](const std::vector<HostedMeeting>& meetings, const std::string&) {
        kvn::Json written = kvn::Json::array();
        for (const HostedMeeting& meeting : meetings)
            written.push_back({meeting.id, meeting.topic, meeting.startTime});
        (void)written.dump();
    });
    account.fetchProfile();
    MeetingSetup setup;
    setup.id = "123 456 789";
    fetchAuth(account, setup, [](const JoinAuth&, const std::string&) {});
    setup.type = "Host";
    setup.hostId = "987654321";
    fetchAuth(account, setup, [](const JoinAuth&, const std::string&) {});
    (void)serverErrorText(serverStatus, server, {});
    return 0;
}
