#pragma once
// Reference counting of the simulated driver's objects, as strict as a
// real driver's memory is unforgiving: a Release below zero (or an AddRef
// after the last Release) aborts the process with the object's kind. An
// object whose count reaches zero drops what it holds at once but keeps
// its shell for a while (the last few thousand), so that a stale Release
// meets the count and not freed memory. Live objects are counted by kind
// for the report of objects never released.
#include "platform/decklink/api_base.h"

#include <atomic>
#include <string>

namespace kvn::decklink::sim {

enum class ObjectKind {
    Iterator,
    Device,
    Input,
    Output,
    DisplayModeIterator,
    DisplayMode,
    InputFrame,
    OutputFrame,
    AudioPacket,
    Timecode,
    Packet,
    PacketIterator,
};
inline constexpr int kObjectKinds = int(ObjectKind::PacketIterator) + 1;

class Counted {
public:
    explicit Counted(ObjectKind kind);
    virtual ~Counted();
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    ULONG addRef();
    ULONG release();

protected:
    // Drops what the object holds; runs once, when the count reaches zero.
    virtual void retired() {}

private:
    std::atomic<int> refs_{1};
    ObjectKind kind_;
};

// A driver object implementing `Interfaces` (each with its static `iid`);
// QueryInterface answers those, IUnknown, and what `queryMore` adds.
template <class... Interfaces>
class ComObject : public Counted, public Interfaces... {
public:
    explicit ComObject(ObjectKind kind) : Counted(kind) {}
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IUnknown::iid)
            *out = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            ((iid == Interfaces::iid ? (void)(*out = static_cast<Interfaces*>(this)) : (void)0), ...);
        if (!*out && !queryMore(iid, out))
            return E_NOINTERFACE;
        addRef();
        return S_OK;
    }

protected:
    // Further interfaces (a base interface, one the rig may refuse); sets `*out` without a reference.
    virtual bool queryMore(const IID& iid, void** out) { return false; }

private:
    template <class F, class...>
    struct Front {
        using Type = F;
    };
    using First = typename Front<Interfaces...>::Type;
};

// How many objects of a kind live, and the report of those that do ("" when none).
int liveObjects(ObjectKind kind);
std::string leakReport();
// The same of frames alone: what a program must have let go of when it ends.
std::string frameLeakReport();

}  // namespace kvn::decklink::sim
