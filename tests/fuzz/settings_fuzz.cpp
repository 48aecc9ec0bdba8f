// settings.json documents: parsed, read leniently with their sealed secrets,
// repaired, and written back.
#include "fuzz_files.h"
#include "model/app_settings.h"
#include "model/json.h"
#include "model/settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::fuzz::usePrivateHome("settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::Json doc;
    try {
        doc = kvn::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;  // not JSON: the file is kept aside and the defaults used
    }
    kvn::AppSettings settings;
    kvn::readSealedSettingsDocument(doc, settings);
    settings.normalize("/documents");
    try {
        if (const auto sealed = kvn::sealedSettingsDocument(settings))
            (void)kvn::dumpJson(*sealed, 2);
    } catch (const std::exception&) {
        // a text that is not UTF-8: the save reports it and keeps the file
    }
    return 0;
}
