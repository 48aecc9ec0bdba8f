/*
 * Lets the two halves of a plug-in talk without knowing each other's classes. The sender fills a
 * message's attribute list and passes it to notify() on the connected point; the receiver looks at
 * the message id to know which attributes to read.
 */
#pragma once
// How a component and its controller talk: connection points exchanging
// messages whose attributes are lists of typed values.
#include "audio/vst/vst3/unknown.h"

namespace kvn::vst3 {

using AttrID = const char*;

class IAttributeList : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The buffer size counts bytes, not characters, and includes room for the terminating zero.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Nothing is copied out: the caller gets a pointer to memory that the list keeps.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    static constexpr Uid iid = makeIid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IMessage : public FUnknown {
public:
    using Parent = FUnknown;
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    // The list belongs to the message; a caller that keeps it longer must add its own reference.
    virtual IAttributeList* getAttributes() = 0;

    static constexpr Uid iid = makeIid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

class IConnectionPoint : public FUnknown {
public:
    using Parent = FUnknown;
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    // A receiver that needs the message after returning must hold a reference to it.
    virtual tresult notify(IMessage* message) = 0;

    static constexpr Uid iid = makeIid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

}  // namespace kvn::vst3
