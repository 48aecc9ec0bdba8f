// Passes the sound through and, the moment its library is loaded into a
// process, appends that process's command line to "<library>.loaded"
// beside it: the judge of whether a host ran its code. Its bundle carries
// moduleinfo.json, so a scan describes it without loading it.
#include "plugin_ids.h"
#include "plugin_kit.h"

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>

namespace kvn::testplug {

namespace {

__attribute__((constructor)) void markLoaded()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&markLoaded), &info) || !info.dli_fname)
        return;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    for (char& c : command)
        if (c == '\0')
            c = ' ';
    std::ofstream(std::string(info.dli_fname) + ".loaded", std::ios::app) << command << "\n";
}

}  // namespace

const PluginDesc& plugin()
{
    static const PluginDesc desc{
        "KvnMarker",
        "Fx",
        processorId(40),
        controllerId(40),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {},
    };
    return desc;
}

}  // namespace kvn::testplug
