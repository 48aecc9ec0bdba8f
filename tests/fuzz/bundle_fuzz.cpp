// Preset bundles (ZIP archives holding a preset and its media): the archive
// read entry by entry, media unpacked beside it, the preset read.
#include "model/preset_document.h"
#include "model/presets.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <stdexcept>

namespace {
QString folder() { return QDir::tempPath() + QStringLiteral("/kavren-fuzz-bundle-%1").arg(getpid()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString base = folder();
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    const QString path = base + QStringLiteral("/show.kavrz");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        kvn::readPresetDocument(kvn::Presets::readBundle(path));
    } catch (const std::runtime_error&) {
    }
    // Nothing may be unpacked outside the bundle's media folder.
    const QStringList left = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : left)
        if (name != QStringLiteral("show.kavrz") && name != QStringLiteral("show_media"))
            abort();
    return 0;
}
