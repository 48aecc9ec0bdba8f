// A plug-in's state as the text a chain slot keeps (state_blob.h): the
// component's and the controller's states, each read and given back
// through a memory stream. Only the component's setState holds the
// processing lock (the mix thread passes blocks dry meanwhile).
#include "audio/vst/bytes_stream.h"
#include "audio/vst/state_blob.h"
#include "audio/vst/vst_plugin_impl.h"

#include "app/log.h"

namespace kvn::vst {

using namespace vst3;

namespace {
QByteArray bytesOf(const BytesStream& stream)
{
    return QByteArray(stream.bytes().data(), qsizetype(stream.bytes().size()));
}

Ref<BytesStream> streamOf(const QByteArray& bytes) { return BytesStream::make(bytes.constData(), std::size_t(bytes.size())); }
}  // namespace

std::string VstPlugin::saveState()
{
    Impl& impl = *impl_;
    if (!impl.component)
        return storedState;
    const Ref<BytesStream> component = BytesStream::make();
    const Ref<BytesStream> controller = BytesStream::make();
    if (impl.component->getState(component.get()) != kResultOk)
        component->clear();
    if (impl.controller && impl.controller->getState(controller.get()) != kResultOk)
        controller->clear();
    return stateText(stateBlob(bytesOf(*component), bytesOf(*controller)));
}

void VstPlugin::loadState(const std::string& text)
{
    Impl& impl = *impl_;
    if (!impl.component || text.empty())
        return;
    const std::optional<StateParts> parts = stateParts(decodeStateText(text));
    if (!parts) {
        logWarning(QStringLiteral("VST3: invalid plugin state"));
        return;
    }
    const Ref<BytesStream> component = streamOf(parts->component);
    {
        std::lock_guard lock(impl.mutex);
        impl.component->setState(component.get());
    }
    if (!impl.controller)
        return;
    if (!impl.singleComponent) {
        component->seek(0, IBStream::kIBSeekSet, nullptr);
        impl.controller->setComponentState(component.get());
    }
    if (parts->controller)
        impl.controller->setState(streamOf(*parts->controller).get());
}

}  // namespace kvn::vst
