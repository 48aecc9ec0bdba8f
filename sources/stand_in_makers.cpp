// The makers of built-in kinds that have no source class here: the media
// and capture kinds whose classes are still to come (each class sets its
// kind's maker from its own file when it arrives, and its row here goes),
// and what kinds show that a module serves (network video)
// or that this platform lacks (Syphon) while no module factory is there.
// The NDI module's factory makes every NDI input but a desktop target, so
// in the program NDI's row only makes desktop captures.
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "sources/message_source.h"
#include "sources/source_factory.h"

namespace kvn {

namespace {

// A network video input that names a desktop target captures the desktop.
std::unique_ptr<Source> desktopTargetOrStarting(const InputState& input)
{
    if (!input.source.desktopSourceId || input.source.desktopSourceId->empty())
        return startingCard(input);
    const SourceMaker& desktop = inputKind("Desktop").maker;
    return desktop ? desktop(input) : unavailableSourceCard(input);
}

std::unique_ptr<Source> syphonCard(const InputState& input)
{
    return std::make_unique<MessageSource>(input, QStringLiteral("Syphon"),
                                           QStringLiteral("Syphon inputs need Kavren for macOS"));
}

const bool standInsSet = [] {
    const struct {
        const char* kind;
        SourceMaker maker;
    } standIns[] = {
        {"NDI", desktopTargetOrStarting},
        {"OMT", desktopTargetOrStarting},
        {"Syphon", syphonCard},
    };
    for (const auto& standIn : standIns)
        setSourceMaker(standIn.kind, standIn.maker);
    return true;
}();

}  // namespace

}  // namespace kvn
