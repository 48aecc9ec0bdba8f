#pragma once
// The messages and attribute lists the host creates for a plug-in
// (IHostApplication::createInstance), through which its component and
// controller talk. Values are copied in; a binary or string read back
// stays valid while its attribute is not set again.
#include "audio/vst/vst3/messages.h"
#include "audio/vst/vst3/ref.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kvn::vst3 {

class HostAttributeList : public RefCounted<IAttributeList> {
public:
    tresult setInt(AttrID id, int64 value) override;
    tresult getInt(AttrID id, int64& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

private:
    using Value = std::variant<int64, double, std::u16string, std::vector<uint8>>;
    const Value* find(AttrID id) const;
    std::map<std::string, Value> values_;
};

class HostMessage : public RefCounted<IMessage> {
public:
    HostMessage();
    FIDString getMessageID() override { return id_.c_str(); }
    void setMessageID(FIDString id) override { id_ = id ? id : ""; }
    IAttributeList* getAttributes() override { return attributes_.get(); }

private:
    std::string id_;
    Ref<HostAttributeList> attributes_;
};

}  // namespace kvn::vst3
