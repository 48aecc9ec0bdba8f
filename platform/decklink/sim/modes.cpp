#include "platform/decklink/sim/modes.h"

#include "platform/decklink/sim/device_state.h"
#include "platform/decklink/sim/object.h"

namespace kvn::decklink::sim {

namespace {

class DisplayModeObject final : public ComObject<IDeckLinkDisplayMode> {
public:
    explicit DisplayModeObject(const RigMode& mode) : ComObject(ObjectKind::DisplayMode), mode_(mode) {}
    HRESULT GetName(std::string* name) override
    {
        if (!name)
            return E_POINTER;
        *name = mode_.name;
        return S_OK;
    }
    DisplayMode GetDisplayMode() override { return mode_.code; }
    std::int32_t GetWidth() override { return mode_.width; }
    std::int32_t GetHeight() override { return mode_.height; }
    HRESULT GetFrameRate(std::int64_t* frameDuration, std::int64_t* timeScale) override
    {
        if (!frameDuration || !timeScale)
            return E_POINTER;
        *frameDuration = mode_.frameDuration;
        *timeScale = mode_.timeScale;
        return S_OK;
    }
    FieldDominance GetFieldDominance() override { return mode_.fieldDominance(); }

private:
    RigMode mode_;
};

class ModeIterator final : public ComObject<IDeckLinkDisplayModeIterator> {
public:
    explicit ModeIterator(std::vector<RigMode> modes) : ComObject(ObjectKind::DisplayModeIterator), modes_(std::move(modes)) {}
    HRESULT Next(IDeckLinkDisplayMode** mode) override
    {
        if (!mode)
            return E_POINTER;
        *mode = next_ < modes_.size() ? newDisplayMode(modes_[next_++]) : nullptr;
        return *mode ? S_OK : S_FALSE;
    }

private:
    std::vector<RigMode> modes_;
    std::size_t next_ = 0;
};

}  // namespace

IDeckLinkDisplayMode* newDisplayMode(const RigMode& mode) { return new DisplayModeObject(mode); }

IDeckLinkDisplayModeIterator* newModeIterator(const std::vector<RigMode>& modes) { return new ModeIterator(modes); }

HRESULT modeIteratorOf(const DeviceState& device, std::string_view interfaceName, IDeckLinkDisplayModeIterator** iterator)
{
    if (!iterator)
        return E_POINTER;
    *iterator = nullptr;
    if (device.refused(interfaceName, "GetDisplayModeIterator"))
        return E_FAIL;
    *iterator = newModeIterator(device.card().modes);
    return S_OK;
}

}  // namespace kvn::decklink::sim
