// A plug-in state text as a show carries it (any preset file, any caller of
// "VstSetState"): read into its parts as the host reads it before a plug-in
// gets them; a state that is one reads back the same after it is written
// again, and never holds more than the cap. The input is also taken as the
// decoded blob itself, so that the parts' reader is reached by more than
// what survives the Base64 check.
#include "audio/vst/state_blob.h"
#include "model/audio_processing.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The parts written as a blob again read back as themselves.
void roundTrip(const kvn::vst::StateParts& parts)
{
    using namespace kvn::vst;
    std::string fault;
    const std::string again = stateText(stateBlob(parts.component, parts.controller.value_or(QByteArray())));
    const std::optional<StateParts> reread = readStateText(again, &fault);
    if (!reread || reread->component != parts.component || reread->controller != parts.controller)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::vst;
    const QByteArray blob(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<StateParts> parts = stateParts(blob))
        roundTrip(*parts);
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
    roundTrip(*parts);
    return 0;
}
