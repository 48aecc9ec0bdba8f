/*
 * Maps a kind to its stored text, and that text back to the kind, by linear search of one constant
 * table, with a fallback for values the table lacks.
 */
#include "outputs/output_kind.h"

#include <algorithm>
#include <array>

namespace kvn {

namespace {

struct KindRow {
    OutputKind kind;
    std::string_view name;
    bool sinksByDestination = false;
};

// Rows without a third value get false. The size is written out, so it changes with the rows: more
// rows than the size don't compile, and a size above the rows adds one with an empty name, which
// outputKindNamed would find for empty text.
constexpr std::array<KindRow, 9> kKinds{{
    {OutputKind::Recording, "record"},
    {OutputKind::Recording2, "record2"},
    {OutputKind::WavRecording, "wav"},
    {OutputKind::Stream, "stream", true},
    {OutputKind::LiveLan, "livelan"},
    {OutputKind::Srt, "srt"},
    {OutputKind::External, "external"},
    {OutputKind::MultiCorder, "multicorder"},
    {OutputKind::InputRecording, "inputrec"},
}};

const KindRow* rowOf(OutputKind kind)
{
    const auto row = std::find_if(kKinds.begin(), kKinds.end(), [kind](const KindRow& r) { return r.kind == kind; });
    return row == kKinds.end() ? nullptr : &*row;
}

}  // namespace

std::string outputKindName(OutputKind kind)
{
    const KindRow* row = rowOf(kind);
    return row ? std::string(row->name) : std::to_string(int(kind));
}

std::optional<OutputKind> outputKindNamed(std::string_view name)
{
    const auto row = std::find_if(kKinds.begin(), kKinds.end(), [name](const KindRow& r) { return r.name == name; });
    return row == kKinds.end() ? std::nullopt : std::optional<OutputKind>(row->kind);
}

bool sinksByDestination(OutputKind kind)
{
    const KindRow* row = rowOf(kind);
    return row && row->sinksByDestination;
}

}  // namespace kvn
