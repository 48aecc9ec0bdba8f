// A plug-in state text as a show carries it (any preset file, any caller of
// "VstSetState"): read into its parts as the host reads it before a plug-in
// gets them; a state that is one reads back the same after it is written
// again, and never holds more than the cap.
#include "audio/vst/state_blob.h"
#include "model/audio_processing.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::vst;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string fault;
    const std::optional<StateParts> parts = readStateText(text, &fault);
    if (!parts) {
        if (fault.empty())
            std::abort();  // every refusal says why
        return 0;
    }
    if (std::size_t(parts->component.size() + (parts->controller ? parts->controller->size() : 0)) >
        kvn::kMostPluginStateBytes + 16)
        std::abort();
    const std::string again = stateText(stateBlob(parts->component, parts->controller.value_or(QByteArray())));
    const std::optional<StateParts> reread = readStateText(again, &fault);
    if (!reread || reread->component != parts->component || reread->controller != parts->controller)
        std::abort();
    return 0;
}
