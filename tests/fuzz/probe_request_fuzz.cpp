// A test script's request to a meeting module's session hook
// ("jitsi.session", "telemost.session"): any text read once as the hooks
// read it, then each member read as a text and as a flag. Nothing may
// crash or throw; a request is a JSON object, and a member reads as
// itself only when it is of the type asked for.
#include "fuzz_check.h"
#include "meetings/common/probe_request.h"

#include <QCoreApplication>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    kvn::Json request;
    const std::string error =
        kvn::meeting::readProbeRequest("x.session", std::string(reinterpret_cast<const char*>(data), size), request);
    if (!error.empty()) {
        check(error == "x.session takes a JSON object");
        return 0;
    }
    check(request.is_object());
    for (const auto& [key, value] : request.items()) {
        if (key.find('\0') != std::string::npos)
            continue;  // the hooks name their members with C strings
        const std::string text = kvn::meeting::requestText(request, key.c_str());
        check(value.is_string() ? text == value.get<std::string>() : text.empty());
        const bool flag = kvn::meeting::requestFlag(request, key.c_str(), true);
        check(value.is_boolean() ? flag == value.get<bool>() : flag);
        // A member of a member, as "endpoints" and "sending" are read.
        (void)kvn::meeting::requestText(value, "origin");
        (void)kvn::meeting::requestFlag(value, "video", true);
    }
    return 0;
}
