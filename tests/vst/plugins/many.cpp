// 2000 continuous parameters ("Param 1" … "Param 2000"): the generic
// editor's form scrolls and its poll asks for every one. Passes through.
#include "plugin_ids.h"
#include "plugin_kit.h"

#include <string>

namespace kvn::testplug {

const PluginDesc& plugin()
{
    static const PluginDesc desc = [] {
        static std::vector<std::string> titles;
        PluginDesc d{"KvnMany", "Fx", processorId(17), controllerId(17),
                     {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}}, {}};
        for (int i = 1; i <= 2000; ++i)
            titles.push_back("Param " + std::to_string(i));
        for (int i = 1; i <= 2000; ++i)
            d.params.push_back({ParamID(i), titles[std::size_t(i - 1)].c_str(), "", 0, 0.5, ParameterInfo::kCanAutomate});
        return d;
    }();
    return desc;
}

}  // namespace kvn::testplug
