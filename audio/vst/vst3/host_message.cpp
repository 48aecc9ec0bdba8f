/*
 * Stores a message's attributes as copies in one map from id to typed value. The setters share a
 * single name space, so setting an id again replaces its value even if the type differs. The
 * getters go through find() and then require the exact type, without conversion: after setInt on
 * an id, getFloat on it gives kResultFalse and leaves the output untouched.
 */
#include "audio/vst/vst3/host_message.h"

#include <algorithm>
#include <cstring>

namespace kvn::vst3 {

const HostAttributeList::Value* HostAttributeList::find(AttrID id) const
{
    // The lookup builds a std::string from id, which must not be done from null. The setters make
    // the same check themselves.
    if (!id)
        return nullptr;
    const auto it = values_.find(id);
    return it == values_.end() ? nullptr : &it->second;
}

tresult HostAttributeList::setInt(AttrID id, int64 value)
{
    if (!id)
        return kInvalidArgument;
    values_[id] = value;
    return kResultOk;
}

tresult HostAttributeList::getInt(AttrID id, int64& value)
{
    const Value* v = find(id);
    if (!v || !std::holds_alternative<int64>(*v))
        return kResultFalse;
    value = std::get<int64>(*v);
    return kResultOk;
}

tresult HostAttributeList::setFloat(AttrID id, double value)
{
    if (!id)
        return kInvalidArgument;
    values_[id] = value;
    return kResultOk;
}

tresult HostAttributeList::getFloat(AttrID id, double& value)
{
    const Value* v = find(id);
    if (!v || !std::holds_alternative<double>(*v))
        return kResultFalse;
    value = std::get<double>(*v);
    return kResultOk;
}

tresult HostAttributeList::setString(AttrID id, const TChar* string)
{
    if (!id || !string)
        return kInvalidArgument;
    // Copies up to the first zero unit; anything behind it is not stored.
    values_[id] = std::u16string(string);
    return kResultOk;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    const Value* v = find(id);
    if (!v || !std::holds_alternative<std::u16string>(*v))
        return kResultFalse;
    // The size is in bytes but the text is in 16-bit units: 8 bytes hold 4 units, so at most 3
    // characters and the terminating zero. An odd last byte is ignored.
    const uint32 units = sizeInBytes / sizeof(TChar);
    if (!string || units == 0)
        return kInvalidArgument;
    const std::u16string& text = std::get<std::u16string>(*v);
    // Longer text is cut and still reported as kResultOk. The subtraction cannot wrap, because
    // zero units were refused above.
    const std::size_t n = std::min<std::size_t>(text.size(), units - 1);
    std::memcpy(string, text.data(), n * sizeof(TChar));
    string[n] = 0;
    return kResultOk;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    // Null data is accepted with size 0 and stores an empty value.
    if (!id || (!data && sizeInBytes > 0))
        return kInvalidArgument;
    const auto* bytes = static_cast<const uint8*>(data);
    values_[id] = std::vector<uint8>(bytes, bytes + sizeInBytes);
    return kResultOk;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    const Value* v = find(id);
    if (!v || !std::holds_alternative<std::vector<uint8>>(*v))
        return kResultFalse;
    const auto& bytes = std::get<std::vector<uint8>>(*v);
    // Lends a pointer into the stored vector, which becomes invalid once the attribute is replaced
    // or the list is destroyed.
    data = bytes.data();
    sizeInBytes = uint32(bytes.size());
    return kResultOk;
}

// Adopting takes over the list's first reference, so the message keeps the list alive and releases
// it at its own end.
HostMessage::HostMessage() : attributes_(Ref<HostAttributeList>::adopt(new HostAttributeList)) {}

}  // namespace kvn::vst3
