#pragma once
// The host object every plug-in gets as its context: it tells the host's
// name, creates messages and attribute lists for the plug-in, and says
// which interfaces the host supports.
#include "audio/vst/vst3/host_interfaces.h"
#include "audio/vst/vst3/ref.h"

#include <string>

namespace kvn::vst3 {

class HostApplication : public RefCounted<IHostApplication, IPlugInterfaceSupport> {
public:
    explicit HostApplication(std::string name = "Kavren") : name_(std::move(name)) {}

    // The name as UTF-16 with its terminating zero; kInternalError when it
    // does not fit into 128 units.
    tresult getName(String128 name) override;
    // IMessage and IAttributeList, each with its own id as cid and iid.
    tresult createInstance(TUID cid, TUID iid, void** obj) override;
    tresult isPlugInterfaceSupported(const TUID iid) override;

private:
    std::string name_;
};

}  // namespace kvn::vst3
