// What a speed-test service answers the Network Test's probe list: the
// latency, download and upload addresses it takes from any bytes.
#include "fuzz_check.h"
#include "ui/tools/net_probes.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    const kvn::NetProbes probes =
        kvn::readProbeList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(probes.latency.isEmpty() || probes.latency.contains(QLatin1String("/ping")));
    check(probes.download.isEmpty() || probes.download.contains(QLatin1String("/probes/50mb")));
    for (const QString& url : {probes.latency, probes.download, probes.upload})
        check(!url.contains(QLatin1String("timeout=")));
    return 0;
}
