// Title preset files the Title Editor imports (JSON, or a line list of
// comma or tab separated texts), their list labels, and the export's text,
// which reads back.
#include "fuzz_check.h"
#include "model/json.h"
#include "titles/editor/title_presets.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    if (size == 0)
        return 0;
    // The first byte picks the file's name: its ending decides JSON.
    const QString path = data[0] % 2 ? QStringLiteral("presets.json") : QStringLiteral("presets.csv");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    std::vector<std::string> presets;
    try {
        presets = kvn::titles::readPresetFile(path, text, {"Headline.Text", "Description.Text"});
    } catch (const std::exception&) {
        return 0;  // "Unable to import …"
    }
    for (std::size_t i = 0; i < presets.size() && i < 64; ++i) {
        check(!kvn::tryParseJson(presets[i]).is_discarded());
        (void)kvn::titles::presetLabel(presets[i], int(i));
    }
    std::string exported;
    try {
        exported = kvn::titles::presetFileText(presets);
    } catch (const std::exception&) {
        return 0;  // a text a file cannot hold: the export says so
    }
    (void)kvn::titles::readPresetFile(QStringLiteral("export.json"), QString::fromStdString(exported), {});
    return 0;
}
