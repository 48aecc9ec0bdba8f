// A Zoom plug-in package, from any bytes ("Install from File…" takes any
// file): unpacked as the installer unpacks it into the staging folder.
// Nothing may crash; nothing lands outside the staging folder, and a
// package that unpacks holds the plug-in's program.
#include "meetings/zoom/plugin_install.h"
#include "model/folders.h"
#include "tests/fuzz/fuzz_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir& data()
{
    static QTemporaryDir folder;
    return folder;
}

// Every path under the data folder but the staging folder's own tree.
QStringList outsideStaging()
{
    QStringList found;
    const QString staging = data().filePath(QStringLiteral("plugins/zoom.new"));
    QDirIterator it(data().path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != data().filePath(QStringLiteral("plugins")) && path != staging && !path.startsWith(staging + '/'))
            found << path;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::setDataFolderOverride(data().path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString package = kvn::fuzz::inputFile(QStringLiteral("plugin.zip"), bytes, size);
    if (package.isEmpty())
        return 0;
    const QString error = kvn::zoom::unpackPlugin(package);
    if (!outsideStaging().isEmpty())
        std::abort();
    if (error.isEmpty() && !QFileInfo(data().filePath(QStringLiteral("plugins/zoom.new/kvnzoom.exe"))).isFile())
        std::abort();
    QDir(data().filePath(QStringLiteral("plugins"))).removeRecursively();
    return 0;
}
