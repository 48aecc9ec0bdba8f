/*
 * Answers a plug-in's questions about its host and makes the small objects it cannot make itself.
 * Ids are compared by content with sameUid, and an unknown id is an ordinary kResultFalse, not an
 * error.
 */
#include "audio/vst/vst3/host_application.h"

#include "audio/vst/vst3/component.h"
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/host_message.h"
#include "audio/vst/vst3/processor.h"
#include "audio/vst/vst3/run_loop.h"
#include "audio/vst/vst3/strings.h"
#include "audio/vst/vst3/view.h"

namespace kvn::vst3 {

namespace {
// The interfaces this host calls on a plug-in or offers it.
const Uid* const kSupported[] = {
    &IComponent::iid,         &IAudioProcessor::iid, &IEditController::iid,
    &IConnectionPoint::iid,   &IComponentHandler::iid, &IComponentHandler2::iid,
    &IPlugView::iid,          &IPlugFrame::iid,     &IPlugViewContentScaleSupport::iid,
    &IRunLoop::iid,
};
}  // namespace

tresult HostApplication::getName(String128 name)
{
    return toUtf16(name_, name, 128) ? kResultOk : kInternalError;
}

// Both ids must name the same interface: IMessage as cid with IAttributeList as iid creates
// nothing. The caller takes over the new object's first reference and has to release it.
tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    // Checked before the write below, which clears the result so that a refused request leaves
    // null instead of an old pointer.
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (sameUid(cid, IMessage::iid) && sameUid(iid, IMessage::iid))
        *obj = static_cast<IMessage*>(new HostMessage);
    else if (sameUid(cid, IAttributeList::iid) && sameUid(iid, IAttributeList::iid))
        *obj = static_cast<IAttributeList*>(new HostAttributeList);
    return *obj ? kResultOk : kResultFalse;
}

tresult HostApplication::isPlugInterfaceSupported(const TUID iid)
{
    // Support is decided by kSupported alone, so a newly handled interface has to be added there
    // to be reported.
    for (const Uid* supported : kSupported)
        if (sameUid(iid, *supported))
            return kResultTrue;
    return kResultFalse;
}

}  // namespace kvn::vst3
