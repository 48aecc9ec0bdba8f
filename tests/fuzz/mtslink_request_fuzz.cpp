// What the MTS Link client's requests take from the service: ids from its
// answers filled into every call's path, and a media server's answer to an
// offer (any status, any body) read as the offer's call reads it. Nothing
// may crash; an id never adds a path segment, a query or a placeholder
// (the path has the template's slashes and no "?" or "#"), and an answer is
// read only when it is a 2xx answer in SDP.
#include "fuzz_check.h"
#include "meetings/mtslink/mtslink_calls.h"
#include "meetings/mtslink/mtslink_sdp.h"

#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::mtslink;
    using kvn::fuzz::check;
    FuzzedDataProvider input(data, size);
    const std::string first = input.ConsumeRandomLengthString(256);
    const std::string second = input.ConsumeRandomLengthString(256);
    const int status = input.ConsumeIntegralInRange(0, 599);
    const std::string body = input.ConsumeRemainingBytesAsString();
    for (int call = 0; call <= int(Call::Goodbye); ++call) {
        const CallRow& row = callRow(Call(call));
        const QString path = callPath(row, first, second);
        const long slashes = std::count(row.path, row.path + std::strlen(row.path), '/');
        check(path.count(QLatin1Char('/')) == slashes && !path.contains(QLatin1Char('?')) &&
              !path.contains(QLatin1Char('#')));
        for (const QChar c : path)
            check(c.unicode() > 0x20 && c.unicode() < 0x7F);
    }
    const QByteArray answer = QByteArray::fromStdString(body);
    const std::optional<ParsedAnswer> parsed = readSdpAnswer(status, answer, 3478);
    check(parsed.has_value() == (status >= 200 && status <= 299 && answer.startsWith("v=0")));
    if (parsed)
        check(parsed->description.has_value() != !parsed->error.empty());
    return 0;
}
