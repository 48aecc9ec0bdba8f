#pragma once
// Counted references to VST3 objects, and the base our own objects (host
// objects, test plug-ins) implement their interfaces on.
#include "audio/vst/vst3/unknown.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kvn::vst3 {

// Holds one reference: adopt() takes over a reference the caller owns (what
// createInstance and queryInterface hand out), share() adds one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const Ref& other) : p_(other.p_) { retain(); }
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~Ref() { reset(); }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    static Ref adopt(T* p)
    {
        Ref r;
        r.p_ = p;
        return r;
    }
    static Ref share(T* p)
    {
        Ref r;
        r.p_ = p;
        r.retain();
        return r;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset()
    {
        if (p_)
            p_->release();
        p_ = nullptr;
    }
    // Gives the reference to the caller (for an out parameter).
    T* take() { return std::exchange(p_, nullptr); }

private:
    void retain()
    {
        if (p_)
            p_->addRef();
    }
    T* p_ = nullptr;
};

// Asks any object for interface I; empty when it does not answer.
template <class I, class From>
Ref<I> query(From* object)
{
    void* obj = nullptr;
    if (!object || object->queryInterface(I::iid.data(), &obj) != kResultOk || !obj)
        return {};
    return Ref<I>::adopt(static_cast<I*>(obj));
}

namespace detail {
template <class I, class = void>
struct HasParent : std::false_type {};
template <class I>
struct HasParent<I, std::void_t<typename I::Parent>> : std::true_type {};

// True when `iid` names I or one of the interfaces it derives from.
template <class I>
bool answers(const char* iid)
{
    if (sameUid(iid, I::iid))
        return true;
    if constexpr (HasParent<I>::value)
        return answers<typename I::Parent>(iid);
    else
        return false;
}

// Points `obj` at the interface of `self` that `iid` names, if any.
template <class... I, class Self>
bool find(Self* self, const char* iid, void** obj)
{
    using First = std::tuple_element_t<0, std::tuple<I...>>;
    *obj = nullptr;
    if (sameUid(iid, FUnknown::iid))
        *obj = static_cast<FUnknown*>(static_cast<First*>(self));
    else
        (void)((answers<I>(iid) ? (*obj = static_cast<I*>(self), true) : false) || ...);
    return *obj != nullptr;
}
}  // namespace detail

// An object implementing the interfaces I...: queryInterface answers each
// of them, the interfaces they derive from and FUnknown; the count starts at
// one (the creator's reference) and the object deletes itself at zero.
template <class... I>
class RefCounted : public I... {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (!detail::find<I...>(this, iid, obj))
            return queryOther(iid, obj);
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return ++refs_; }
    uint32 release() override
    {
        const uint32 left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // The object as FUnknown (each interface base holds one of its own).
    FUnknown* unknown() { return static_cast<FUnknown*>(static_cast<std::tuple_element_t<0, std::tuple<I...>>*>(this)); }

protected:
    virtual ~RefCounted() = default;
    // For interfaces answered by another object; fills obj with a counted
    // reference and returns kResultOk, or leaves it null.
    virtual tresult queryOther(const TUID, void** obj)
    {
        *obj = nullptr;
        return kNoInterface;
    }

private:
    std::atomic<uint32> refs_{1};
};

// The same for an object that its owner holds as a member (the change
// lists and event lists of a process call): counting does nothing.
template <class... I>
class Unowned : public I... {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        return detail::find<I...>(this, iid, obj) ? kResultOk : kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

}  // namespace kvn::vst3
