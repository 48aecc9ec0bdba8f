// The crash marker ("running" in the data folder, which anything of this
// user's may have written) as start-up reads it to choose what opens: any
// content, with every command line the choice weighs.
#include "app/crash_recovery.h"
#include "fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    using Action = kvn::RecoveryPlan::Action;
    if (size == 0)
        return 0;
    kvn::RecoveryFacts facts;
    facts.markerExisted = data[0] & 1;
    facts.openLast = data[0] & 2;
    facts.lastPresetExists = data[0] & 4;
    facts.preset = data[0] & 8 ? QStringLiteral("show.kavr") : QString();
    facts.markerContent = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    facts.pid = 4242;
    const kvn::RecoveryPlan plan = kvn::planRecovery(facts);
    // The new marker is this process and at most the word of a recovery.
    check(plan.marker == "4242" || plan.marker == "4242 recovered");
    if (!facts.preset.isEmpty())
        check(plan.action == Action::OpenPreset);
    if (!facts.markerExisted || !facts.lastPresetExists)
        check(plan.action != Action::RecoverLastPreset && plan.action != Action::StartEmpty);
    return 0;
}
