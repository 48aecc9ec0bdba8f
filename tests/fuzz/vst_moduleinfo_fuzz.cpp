// A VST3 bundle's moduleinfo.json (any module in a scanned folder may carry
// one): read as the scanner reads it; a described module has classes with
// their ids only, each text as the file gave it.
#include "audio/vst/scanner.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::vst::ModuleRecord record;
    record.path = "/fuzz/Module.vst3";
    if (!kvn::vst::readModuleInfoText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), record))
        return 0;
    if (!record.ok || record.method != kvn::vst::kMethodModuleInfo || record.path != "/fuzz/Module.vst3")
        std::abort();
    for (const kvn::vst::ClassRecord& c : record.classes)
        if (c.uid.empty())
            std::abort();  // a class without its id is left out
    return 0;
}
