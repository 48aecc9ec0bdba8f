/*
 * Reads the show to find what is on air and which input carries the freeze, and corrects the
 * freeze record after the show has changed. The show itself is never altered here: the lookups
 * take it const and syncFreezeState writes to the record alone. The naming functions build texts
 * without touching the disk; stillPath asks the caller's predicate whether a name is taken.
 */
#include "ui/workspace/freeze_state.h"

#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::workspace {

std::vector<FrozenOverlay> overlaysOnAir(const ProductionState& show)
{
    std::vector<FrozenOverlay> on;
    // The smaller count bounds the loop, so a show with fewer overlay channels than are drawn is
    // not read past its end.
    const int channels = std::min<int>(kDrawnOverlayChannels, int(show.overlays.size()));
    for (int channel = 0; channel < channels; ++channel) {
        const OverlayState& overlay = show.overlays[std::size_t(channel)];
        if (overlay.input && overlayPhase(overlay) != OverlayPhase::Off)
            on.push_back({channel, *overlay.input});
    }
    return on;
}

bool outputShowsAnything(const ProductionState& show) { return show.active || !overlaysOnAir(show).empty(); }

bool isFreezeInput(const InputState& input)
{
    if (inputKind(input.type).role != InputRole::Still || !input.source.params || !input.source.params->isObject())
        return false;
    const Json& params = input.source.params->get();
    const auto it = params.find("freezeFrame");
    // The member has to be a JSON boolean: 1 or "true" leaves the input an ordinary still.
    return it != params.end() && it->is_boolean() && it->get<bool>();
}

const InputState* findFreezeInput(const ProductionState& show)
{
    const auto it = std::find_if(show.inputs.begin(), show.inputs.end(), isFreezeInput);
    return it == show.inputs.end() ? nullptr : &*it;
}

void syncFreezeState(FreezeState& state, const ProductionState& show)
{
    if (!state.frozen)
        return;
    const bool inputExists = std::any_of(show.inputs.begin(), show.inputs.end(),
                                         [&](const InputState& in) { return in.key == state.freezeInput; });
    if (!inputExists) {
        state = FreezeState{};
        return;
    }
    // Here freezeInput, previousInput and pending keep their values, unlike in the full reset
    // above.
    if (!show.active || *show.active != state.freezeInput) {
        state.frozen = false;
        state.overlays.clear();
    }
}

QString freezeFileName(std::int64_t msSinceEpoch)
{
    return QStringLiteral("freeze-%1.png").arg(msSinceEpoch);
}

bool isFreezeFileName(const QString& name)
{
    return name.startsWith(QLatin1String("freeze-")) && name.endsWith(QLatin1String(".png"));
}

QString stillPath(const QString& folder, const QDateTime& time, const std::function<bool(const QString&)>& exists)
{
    const QString base = folder + QStringLiteral("/Still ") + time.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss-zzz"));
    QString path = base + QStringLiteral(".png");
    // arg fills in the suffix before it is joined to base, so a "%1" in the folder name stays as
    // it is.
    for (int n = 2; exists(path); ++n)
        path = base + QStringLiteral(" (%1).png").arg(n);
    return path;
}

QString stillTitle(const QDateTime& time) { return QStringLiteral("Still ") + time.toString(QStringLiteral("hh:mm:ss")); }

}  // namespace kvn::workspace
