// settings.json as a start reads it, beside its good copy: a document of the
// wrong shape set aside, values of the wrong kind mended from the good copy
// or left at their defaults, the servers held when nothing can stand in.
// Each run writes and reads files, so it runs apart from the document
// reader's own target (settings_fuzz.cpp).
#include "fuzz_files.h"
#include "model/app_settings.h"
#include "model/settings_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::fuzz::usePrivateHome("settings_start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray good = R"({"web": {"port": 9123, "username": "operator"}, "shortcuts": [{"key": "F5"}]})";
    const QString path = kvn::fuzz::inputFile(QStringLiteral("settings.json"), data, size);
    if (path.isEmpty() || kvn::fuzz::inputFile(QStringLiteral("settings.json.good"),
                                                reinterpret_cast<const std::uint8_t*>(good.constData()),
                                                std::size_t(good.size()))
                              .isEmpty())
        return 0;
    kvn::AppSettings started;
    // A start that keeps none of the file's web settings, nor the good
    // copy's, holds the servers.
    if (kvn::readSettingsFile(path, "/documents", started) == kvn::SettingsRead::Failed && !kvn::serversHeld(started))
        abort();
    return 0;
}
