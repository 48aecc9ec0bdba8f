#include "engine/input_drop_notices.h"

#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/running_sources.h"
#include "model/store.h"
#include "render/compositor.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>

namespace kvn {

namespace {

constexpr double kFasterBy = 1.04;  // a measured rate within this of the asked one is the asked one

QString rateText(double fps) { return QString::number(fps, 'g', 4); }

QString formatText(int width, int height, double fps)
{
    return QStringLiteral("%1x%2 at %3").arg(width).arg(height).arg(rateText(fps));
}

// "Input 3 Bob": its number, and its title as it stands (a call's follows its guest).
std::string nameOf(const InputState& input)
{
    return "Input " + std::to_string(input.number) + " " + (input.title.empty() ? input.type : input.title);
}

}  // namespace

InputDropNotices::InputDropNotices(Store& store, EngineDevices& devices, RunningSources& sources, FramePacer& pacer)
    : store_(store), devices_(devices), sources_(sources), pacer_(pacer)
{
}

void InputDropNotices::check(double nowMs)
{
    Compositor* compositor = devices_.compositor();
    if (!compositor)
        return;
    std::erase_if(watches_, [this](const auto& w) { return !store_.inputByKey(w.first); });
    for (const InputState& input : store_.state.inputs) {
        Source* source = sources_.ownSource(input.key);
        if (!source || !source->isLive() || !input.hasVideo) {
            watches_.erase(input.key);
            continue;
        }
        Watch& watch = watches_[input.key];
        const std::int64_t passed = compositor->passedOverPictures(input.key);
        const std::int64_t arrived = source->feed ? source->feed->serial.load() : 0;
        const bool first = watch.passed < 0;
        std::int64_t dropped = first ? 0 : std::max<std::int64_t>(passed - watch.passed, 0);
        std::int64_t came = first ? 0 : std::max<std::int64_t>(arrived - watch.arrived, 0);
        if (dropped > came)
            dropped = came = 0;  // the counts straddle a new feed of the source: the second tells nothing
        watch.passed = passed;
        watch.arrived = arrived;

        // What the source's pictures are measured against.
        const std::optional<AskedFormat> asked = source->askedFormat();
        const AskedFormat against = asked ? *asked
                                          : AskedFormat{compositor->requestedWidth(), compositor->requestedHeight(),
                                                        pacer_.frameRate()};
        const bool faster = against.fps > 0 && input.fps > against.fps * kFasterBy;
        const bool larger = (against.width > 0 && input.width > against.width)
                            || (against.height > 0 && input.height > against.height);
        const DropSpell::Turn turn = watch.spell.note(nowMs, faster || larger ? dropped : 0);
        const QString sends = formatText(input.width, input.height, input.fps);
        const QString wanted = asked ? QStringLiteral("%1 was asked").arg(formatText(against.width, against.height, against.fps))
                                     : QStringLiteral("the production is %1")
                                           .arg(formatText(against.width, against.height, against.fps));
        const std::string name = nameOf(input);
        switch (turn) {
        case DropSpell::Turn::Began:
            qWarning("%s: sends %s fps where %s; %lld of %lld pictures dropped in the last second", name.c_str(),
                     qPrintable(sends), qPrintable(wanted), static_cast<long long>(dropped),
                     static_cast<long long>(came));
            watch.spell.takeSinceTold();
            break;
        case DropSpell::Turn::Lasts:
            qInfo("%s: %lld pictures dropped in the last 30 s (sends %s fps where %s)", name.c_str(),
                  static_cast<long long>(watch.spell.takeSinceTold()), qPrintable(sends), qPrintable(wanted));
            break;
        case DropSpell::Turn::Ended:
            qInfo("%s: pictures no longer dropped; %lld dropped in %.0f s", name.c_str(),
                  static_cast<long long>(watch.spell.total()), watch.spell.seconds(nowMs));
            break;
        case DropSpell::Turn::None:
            break;
        }
        // Only a source that asked for a format has been sent more than it
        // asked: its status says so. Any other source's surplus drops by
        // design (a 60p camera in a 30p show), which the log alone tells.
        if (!asked)
            continue;
        if (!watch.spell.running()) {
            setStatus(input.key, watch, {});
            continue;
        }
        if (dropped > 0)
            setStatus(input.key, watch,
                      QStringLiteral("Sends %1 fps where %2: %3 of %4 pictures a second dropped")
                          .arg(sends, wanted)
                          .arg(dropped)
                          .arg(came)
                          .toStdString());
    }
}

// The status is the input's error text while no error of its source's stands
// (a source's report that clears its error clears this too, until the next check).
void InputDropNotices::setStatus(const std::string& key, Watch& watch, const std::string& text)
{
    const InputState* input = store_.inputByKey(key);
    if (!input)
        return;
    const std::string shown = input->error.value_or(std::string());
    if (!shown.empty() && shown != watch.status) {
        watch.status.clear();  // the source's own error stands
        return;
    }
    watch.status = text;
    if (shown == text)
        return;
    store_.patch(
        [&](ProductionState& show) {
            for (InputState& each : show.inputs)
                if (each.key == key) {
                    if (text.empty())
                        each.error.reset();
                    else
                        each.error = text;
                }
        },
        false);
}

}  // namespace kvn
