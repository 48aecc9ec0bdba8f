// What a scan child writes (a plug-in loaded in it may write anything to
// its output): the record after the last marker, as the scanner reads it;
// a record read is written and read back as itself.
#include "audio/vst/scan_output.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::vst;
    const QByteArray output(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string path = "/fuzz/Module.vst3";
    const ModuleRecord record = readScanAnswer(path, output, false, 0);
    if (record.path != path || record.method != kMethodChild)
        std::abort();
    const ModuleRecord again = readScanAnswer(path, QByteArray::fromStdString(scanAnswer(record)), false, 0);
    if (!(again == record))
        std::abort();
    return 0;
}
