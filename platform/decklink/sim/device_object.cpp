/*
 * Hands a rig's devices to driver clients. An iterator walks the installed rig and wraps each
 * device state in a new reference-counted object, which passes attribute, status, configuration
 * and keyer calls on to that state. The objects keep no settings of their own, so two of them made
 * for the same device see each other's changes. Capture and playback interfaces are separate
 * objects, made when a client asks the device for them. Iterator and device objects each hold a
 * share of the rig until they are retired.
 */
#include "platform/decklink/sim/device_object.h"

#include "platform/decklink/sim/device_state.h"
#include "platform/decklink/sim/input_port.h"
#include "platform/decklink/sim/installed.h"
#include "platform/decklink/sim/object.h"
#include "platform/decklink/sim/output_port.h"
#include "platform/decklink/sim/port_objects.h"

namespace kvn::decklink::sim {

namespace {

class DeviceObject final : public ComObject<IDeckLink, IDeckLinkProfileAttributes, IDeckLinkStatus,
                                            IDeckLinkConfiguration, IDeckLinkKeyer> {
public:
    DeviceObject(std::shared_ptr<Installed> rig, DeviceState& device)
        : ComObject(ObjectKind::Device), rig_(std::move(rig)), device_(device)
    {
    }

    // Input and output are answered here because they are not in the ComObject list above, so the
    // base lookup has no cast for them. Each successful request calls newInput or newOutput again;
    // no earlier pointer is kept or reused.
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        const RigDevice& card = device_.card();
        if (iid == IDeckLinkInput::iid) {
            if (!card.capture || device_.refused(IDeckLinkInput::name))
                return E_NOINTERFACE;
            *out = static_cast<IDeckLinkInput*>(newInput(rig_, device_));
            return S_OK;
        }
        if (iid == IDeckLinkOutput::iid) {
            if (!card.playback || device_.refused(IDeckLinkOutput::name))
                return E_NOINTERFACE;
            *out = static_cast<IDeckLinkOutput*>(newOutput(rig_, device_));
            return S_OK;
        }
        // One kind of keying is enough for the keyer: internalKeying false with externalKeying
        // true still passes. An interface not named here, IDeckLink among them, goes to the base
        // lookup without a refusal check.
        const bool refused =
            (iid == IDeckLinkKeyer::iid && (!(card.internalKeying || card.externalKeying) || device_.refused(IDeckLinkKeyer::name))) ||
            (iid == IDeckLinkProfileAttributes::iid && device_.refused(IDeckLinkProfileAttributes::name)) ||
            (iid == IDeckLinkStatus::iid && device_.refused(IDeckLinkStatus::name)) ||
            (iid == IDeckLinkConfiguration::iid && device_.refused(IDeckLinkConfiguration::name));
        return refused ? E_NOINTERFACE : ComObject::QueryInterface(iid, out);
    }

    HRESULT GetModelName(std::string* name) override
    {
        if (!name)
            return E_POINTER;
        // The rig can fail this single call while the interface stays available; the caller's
        // string is then left as it was.
        if (device_.refused(IDeckLink::name, "GetModelName"))
            return E_FAIL;
        *name = device_.card().model;
        return S_OK;
    }
    HRESULT GetDisplayName(std::string* name) override
    {
        if (!name)
            return E_POINTER;
        if (device_.refused(IDeckLink::name, "GetDisplayName"))
            return E_FAIL;
        *name = device_.card().name;
        return S_OK;
    }

    HRESULT GetFlag(AttributeId id, bool* value) override { return device_.attributeFlag(id, value); }
    HRESULT GetInt(AttributeId id, std::int64_t* value) override { return device_.attributeInt(id, value); }
    HRESULT GetFloat(AttributeId id, double* value) override { return device_.attributeFloat(id, value); }
    HRESULT GetString(AttributeId id, std::string* value) override { return device_.attributeString(id, value); }

    // A driver that hangs in its status reads blocks here (the rig's "hang": "status").
    HRESULT GetFlag(StatusId id, bool* value) override
    {
        // The hang comes before the read, so a blocked caller has not yet looked at the ports or
        // the signal.
        rig_->hangIn(Hang::Status);
        return device_.statusFlag(id, value);
    }
    HRESULT GetInt(StatusId id, std::int64_t* value) override
    {
        rig_->hangIn(Hang::Status);
        return device_.statusInt(id, value);
    }
    HRESULT GetBytes(StatusId id, void* buffer, std::uint32_t* size) override
    {
        rig_->hangIn(Hang::Status);
        return device_.statusBytes(id, buffer, size);
    }

    HRESULT GetFlag(ConfigurationId id, bool* value) override { return device_.configurationFlag(id, value); }
    HRESULT GetInt(ConfigurationId id, std::int64_t* value) override { return device_.configurationInt(id, value); }
    HRESULT SetFlag(ConfigurationId id, bool value) override { return device_.setConfigurationFlag(id, value); }
    HRESULT SetInt(ConfigurationId id, std::int64_t value) override { return device_.setConfigurationInt(id, value); }

    HRESULT Enable(bool isExternal) override { return device_.keyerEnable(isExternal); }
    HRESULT SetLevel(std::uint8_t level) override { return device_.keyerLevel(level); }
    HRESULT Disable() override { return device_.keyerDisable(); }

protected:
    // Gives up the share of the rig. The status reads go through rig_, so they must not be called
    // after this.
    void retired() override { rig_.reset(); }

private:
    std::shared_ptr<Installed> rig_;
    // A plain reference that keeps nothing alive; the share in rig_ is the only ownership held
    // here.
    DeviceState& device_;
};

class Iterator final : public ComObject<IDeckLinkIterator, IDeckLinkAPIInformation> {
public:
    explicit Iterator(std::shared_ptr<Installed> rig) : ComObject(ObjectKind::Iterator), rig_(std::move(rig)) {}

    // Walks forward only, with no way to restart. Past the last device it returns S_FALSE with a
    // null pointer, and does so again on every further call.
    HRESULT Next(IDeckLink** device) override
    {
        if (!device)
            return E_POINTER;
        *device = nullptr;
        // Enumeration hangs before the first device is handed out. With an empty rig next_ stays
        // 0, so each call passes through here.
        if (next_ == 0)
            rig_->hangIn(Hang::Enumeration);
        if (next_ >= rig_->devices().size())
            return S_FALSE;
        *device = new DeviceObject(rig_, *rig_->devices()[next_++]);
        return S_OK;
    }

    HRESULT GetFlag(ApiInformationId, bool*) override { return E_INVALIDARG; }
    HRESULT GetFloat(ApiInformationId, double*) override { return E_INVALIDARG; }
    // Packs up to three dotted numbers into one byte each, above a low byte of zero. "12.4.1"
    // gives 0x0C0401 in the loop and 0x0C040100 after the final shift.
    HRESULT GetInt(ApiInformationId id, std::int64_t* value) override
    {
        if (!value)
            return E_POINTER;
        const std::string& version = rig_->rig().driver.version;
        if (id != ApiInformationId::Version || version.empty())
            return E_INVALIDARG;
        std::int64_t packed = 0;
        std::size_t at = 0;
        // The loop runs three times whatever the text holds, so a missing part counts as 0: "12.4"
        // packs to 0x0C040000. A character that is neither digit nor dot stops the parse there,
        // leaving the later parts 0.
        for (int part = 0; part < 3; ++part) {
            std::int64_t number = 0;
            while (at < version.size() && version[at] >= '0' && version[at] <= '9')
                number = number * 10 + (version[at++] - '0');
            // The mask keeps a large part from spilling into its neighbour; 300 would be stored as
            // 44.
            packed = (packed << 8) | (number & 0xFF);
            if (at < version.size() && version[at] == '.')
                ++at;
        }
        *value = packed << 8;
        return S_OK;
    }
    HRESULT GetString(ApiInformationId id, std::string* value) override
    {
        if (!value)
            return E_POINTER;
        const std::string& version = rig_->rig().driver.version;
        if (id != ApiInformationId::Version || version.empty())
            return E_INVALIDARG;
        *value = version;
        return S_OK;
    }

protected:
    void retired() override { rig_.reset(); }

private:
    std::shared_ptr<Installed> rig_;
    std::size_t next_ = 0;
};

}  // namespace

IDeckLinkIterator* newIterator(std::shared_ptr<Installed> rig) { return new Iterator(std::move(rig)); }

}  // namespace kvn::decklink::sim
