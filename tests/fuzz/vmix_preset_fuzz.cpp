// The other vendor's presets and shortcut templates as a file brings them:
// the first byte picks which (0 modulo 4: a preset's text, read into a
// show and written back over its own document, which must read again; 2: a
// preset file opened as the program opens one, the elements no reader
// looks into kept as their written text; odd: a shortcut template or a
// preset's shortcuts), the rest is the file.
#include "fuzz_files.h"
#include "interop/preset_document.h"
#include "interop/shortcut_files.h"
#include "model/app_settings.h"
#include "model/input_state.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir folder;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    using namespace kvn::vmixio;
    if (data[0] % 4 == 2) {
        const QString path = kvn::fuzz::inputFile(QStringLiteral("open.vmix"), data + 1, size - 1);
        try {
            if (!path.isEmpty())
                (void)readPreset(path, kvn::AppSettings{}, true);
        } catch (const std::runtime_error&) {
            // refused with an error: fine
        }
        return 0;
    }
    if (data[0] % 2 == 0) {
        XNode root;
        if (!parseXml(QString::fromUtf8(text), root))
            return 0;
        Report report;
        kvn::AppSettings settings;
        kvn::ProductionState show;
        try {
            show = readPresetDocument(root, folder.filePath("show.vmix"), report, settings);
        } catch (const std::runtime_error&) {
            return 0;  // refused with an error (no <XML> root): fine
        }
        XNode again;
        if (!parseXml(presetXml(show, true), again))
            std::abort();  // what the writer writes must parse
        return 0;
    }
    const QString path = kvn::fuzz::inputFile(
        data[0] % 4 == 1 ? QStringLiteral("keys.vMixShortcutTemplate") : QStringLiteral("show.vmix"), data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    try {
        QString name;
        readShortcutTemplate(path, &name, std::vector<kvn::InputState>{});
    } catch (const std::runtime_error&) {
        // refused with an error: fine
    }
    return 0;
}
