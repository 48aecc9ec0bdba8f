// SCTE-104 payloads as they arrive from any SDI input, described as the
// ingest describes them: never a throw, always a text, and a description
// the input documents' JSON writer can write.
#include "devices/sdi/scte104.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvn::Json d = kvn::sdi::describeScte104(kvn::sdi::Bytes(data, data + size));
    if (d.value("format", "") != "SCTE-104" || !d.contains("text") || !d["text"].is_string())
        abort();
    if (d.contains("ops") && d["ops"].size() > 255)
        abort();
    kvn::dumpJson(d);
    return 0;
}
