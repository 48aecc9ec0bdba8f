// JSON files the settings pages import (any file the user picks): the
// Settings window's Import over the edited settings, and the Activators
// page's. Whatever the window takes writes back as settings.json does.
#include "fuzz_check.h"
#include "fuzz_files.h"
#include "model/app_settings.h"
#include "model/control_settings.h"
#include "model/json.h"
#include "model/settings_file.h"
#include "ui/settings/settings_import.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::fuzz::usePrivateHome("settings-import");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    kvn::Json document;
    try {
        document = kvn::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;  // "Unable to import file: …"
    }
    try {
        if (const std::optional<kvn::SettingsImport> taken = kvn::readSettingsImport(document, kvn::AppSettings{})) {
            check(taken->lists.size() <= 3);
            kvn::AppSettings settings = taken->working;
            settings.normalize("/documents");
            if (const auto sealed = kvn::sealedSettingsDocument(settings))
                (void)kvn::dumpJson(*sealed, 2);
        }
    } catch (const std::exception&) {
        // a member of the wrong type, or a text a save cannot write: refused with its text
    }
    try {
        if (const auto activators = kvn::activatorsFromDocument(document))
            for (const kvn::Activator& activator : *activators)
                check(!activator.id.empty());
    } catch (const std::exception&) {
        // a member of the wrong type: refused with its text
    }
    return 0;
}
