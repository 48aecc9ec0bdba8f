#pragma once
// The binary conventions every DeckLink object follows, the driver's and the
// program's own (callbacks, output frames, ancillary packets): integer
// results (0 = S_OK), interfaces named by an identity and asked for with
// QueryInterface, and reference counts that start at 1 for the one who
// created the object. `Ref` owns one reference: copying adds one,
// destroying releases it.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace kvn::decklink {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);  // no driver installed

struct IID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend constexpr bool operator==(const IID&, const IID&) = default;
};

class IUnknown {
public:
    static constexpr IID iid{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    static constexpr std::string_view name = "IUnknown";
    // On S_OK `*out` holds a new reference to the interface; otherwise null.
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;  // the count left

protected:
    virtual ~IUnknown() = default;  // objects end through Release
};

template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already holds.
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    static Ref share(T* object)
    {
        if (object)
            object->AddRef();
        return adopt(object);
    }
    Ref(const Ref& other) : object_(other.object_)
    {
        if (object_)
            object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For a call that hands out a reference: `iterator->Next(ref.out())`.
    T** out()
    {
        reset();
        return &object_;
    }
    T* detach() { return std::exchange(object_, nullptr); }
    void reset()
    {
        if (object_)
            std::exchange(object_, nullptr)->Release();
    }

private:
    T* object_ = nullptr;
};

// The interface T of an object, or an empty reference when it has none.
template <class T, class From>
Ref<T> queryInterface(From* from)
{
    void* out = nullptr;
    if (!from || from->QueryInterface(T::iid, &out) != S_OK || !out)
        return {};
    return Ref<T>::adopt(static_cast<T*>(out));
}

}  // namespace kvn::decklink
