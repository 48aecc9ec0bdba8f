#include "app/camera_device_providers.h"

namespace kvn {

std::vector<CameraDeviceRegistry::Provider>& CameraDeviceRegistry::providers()
{
    static std::vector<Provider> list;
    return list;
}

void CameraDeviceRegistry::add(Provider provider) { providers().push_back(std::move(provider)); }

}  // namespace kvn
