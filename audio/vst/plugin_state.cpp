// A plug-in's state as the text a chain slot keeps (state_blob.h): the
// component's and the controller's states, each read and given back
// through a memory stream. Only the component's setState holds the
// processing lock (the plug-in's blocks pass dry meanwhile). The plug-in's
// own calls stay on the GUI thread; the text's encoding and decoding may
// run anywhere (the manager does large ones beside the GUI thread).
#include "audio/vst/bytes_stream.h"
#include "audio/vst/crash_journal.h"
#include "audio/vst/state_blob.h"
#include "audio/vst/vst_plugin_impl.h"

#include "app/log.h"
#include "model/audio_processing.h"
#include "model/bounded_file.h"

namespace kvn::vst {

using namespace vst3;

namespace {
QByteArray bytesOf(const BytesStream& stream)
{
    return QByteArray(stream.bytes().data(), qsizetype(stream.bytes().size()));
}

Ref<BytesStream> streamOf(const QByteArray& bytes) { return BytesStream::make(bytes.constData(), std::size_t(bytes.size())); }
}  // namespace

std::optional<QByteArray> VstPlugin::stateBlobNow()
{
    Impl& impl = *impl_;
    if (!impl.live())
        return std::nullopt;
    const CrashJournal::Call call(impl.journalEntry.load());
    const Ref<BytesStream> component = BytesStream::make();
    const Ref<BytesStream> controller = BytesStream::make();
    if (impl.component->getState(component.get()) != kResultOk)
        component->clear();
    if (impl.controller && impl.controller->getState(controller.get()) != kResultOk)
        controller->clear();
    if (component->overflowed() || controller->overflowed() ||
        component->bytes().size() + controller->bytes().size() > kMostPluginStateBytes) {
        logWarning(QStringLiteral("VST3: the state of %1 is larger than %2 and is not stored")
                       .arg(QString::fromStdString(name_),
                            QString::fromStdString(byteCapText(std::int64_t(kMostPluginStateBytes)))));
        return std::nullopt;
    }
    return stateBlob(bytesOf(*component), bytesOf(*controller));
}

std::string VstPlugin::saveState()
{
    const std::optional<QByteArray> blob = stateBlobNow();
    return blob ? stateText(*blob) : storedState.str();
}

void VstPlugin::loadState(const std::string& text)
{
    if (!impl_->live() || text.empty())
        return;
    std::string fault;
    if (const std::optional<StateParts> parts = readStateText(text, &fault))
        applyState(*parts);
    else
        refuseState(fault);
}

void VstPlugin::refuseState(const std::string& fault)
{
    stateFault_ = fault;
    logWarning(QStringLiteral("VST3: invalid plugin state - %1: %2")
                   .arg(QString::fromStdString(name_), QString::fromStdString(fault)));
}

std::string VstPlugin::takeStateFault() { return std::exchange(stateFault_, std::string()); }

void VstPlugin::applyState(const StateParts& parts)
{
    Impl& impl = *impl_;
    if (!impl.live())
        return;
    const CrashJournal::Call call(impl.journalEntry.load());
    const Ref<BytesStream> component = streamOf(parts.component);
    {
        std::unique_lock<std::mutex> lock(impl.mutex, std::defer_lock);
        if (!impl.lockForGui(lock))
            return;
        if (impl.component->setState(component.get()) != kResultOk) {
            refuseState("the plug-in refused it");
            return;
        }
    }
    if (!impl.controller)
        return;
    if (!impl.singleComponent) {
        component->seek(0, IBStream::kIBSeekSet, nullptr);
        impl.controller->setComponentState(component.get());
    }
    if (parts.controller)
        impl.controller->setState(streamOf(*parts.controller).get());
}

}  // namespace kvn::vst
