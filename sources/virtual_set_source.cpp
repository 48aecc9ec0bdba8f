/*
 * Offers a drawn set as a still 1920x1080 source without audio. The maker registered during static
 * initialisation builds it from an input; start, a camera choice or a new set name then draws the
 * picture again, delivers it and reports its size.
 */
#include "sources/virtual_set.h"

#include "model/input_kinds.h"
#include "model/input_state.h"

#include <QImage>

namespace kvn {

namespace {
constexpr int kSetWidth = 1920;
constexpr int kSetHeight = 1080;
constexpr int kCameraCount = 4;

std::string setOf(const InputState& input) { return input.source.virtualSet.value_or("Studio 1"); }

const bool virtualSetKindSet = setSourceMaker("VirtualSet", [](const InputState& input) -> std::unique_ptr<Source> {
    return std::make_unique<VirtualSetSource>(input);
});
}  // namespace

VirtualSetSource::VirtualSetSource(const InputState& input) : Source(input), setName(setOf(input)) {}

void VirtualSetSource::selectIndex(int index)
{
    // Kept as given, even outside 0..3; drawVirtualSet folds it.
    camera = index;
    redraw();
}

int VirtualSetSource::itemCount() { return kCameraCount; }

void VirtualSetSource::start() { redraw(); }

void VirtualSetSource::apply(const InputState& input)
{
    const std::string name = setOf(input);
    // Drawing a full picture is costly, so an input state with the same set name ends here.
    if (name == setName)
        return;
    setName = name;
    redraw();
}

// GUI thread.
void VirtualSetSource::redraw()
{
    deliverImage(drawVirtualSet(setName, camera, kSetWidth, kSetHeight));
    SourceInfo info;
    info.width = kSetWidth;
    info.height = kSetHeight;
    info.interlaced = false;
    info.hasAudio = false;
    report(info);
}

}  // namespace kvn
