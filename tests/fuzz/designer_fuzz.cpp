// Title Designer documents as the designer opens them from a file: read
// and checked as its Open does, then given a layer of every kind.
#include "fuzz_files.h"
#include "titles/designer/title_document.h"
#include "titles/designer/title_file_io.h"

#include <QGuiApplication>
#include <cstdint>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = kvn::fuzz::inputFile(QStringLiteral("title.kavrtitle"), data, size);
    if (path.isEmpty())
        return 0;
    const std::optional<kvn::Json> document = kvn::titles::readDesignerTitle(path);
    if (!document)
        return 0;
    for (const std::string& type : kvn::titles::designerLayerTypes()) {
        kvn::titles::makeLayer(type, *document);
        kvn::titles::uniqueLayerName(*document, type, -1);
    }
    return 0;
}
