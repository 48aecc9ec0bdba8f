/*
 * Keeps the providers in registration order, finds the one that claims a device id and joins their
 * device lists. It also maps a health state to its display colour.
 */
#include "app/external_renderers.h"

#include <utility>

namespace kvn {

std::vector<ExternalRendererProvider>& ExternalRendererRegistry::providers()
{
    static std::vector<ExternalRendererProvider> list;
    return list;
}

void ExternalRendererRegistry::add(ExternalRendererProvider provider) { providers().push_back(std::move(provider)); }

// The pointer leads into the provider list, so a later add may leave it dangling. Providers
// without `claims` are skipped.
const ExternalRendererProvider* ExternalRendererRegistry::find(const std::string& device)
{
    for (const ExternalRendererProvider& provider : providers())
        if (provider.claims && provider.claims(device))
            return &provider;
    return nullptr;
}

std::vector<ExternalRendererDevice> ExternalRendererRegistry::devices()
{
    std::vector<ExternalRendererDevice> all;
    // The list a provider returns is a temporary that lives through the inner loop, so its devices
    // can be moved out.
    for (const ExternalRendererProvider& provider : providers())
        if (provider.list)
            for (ExternalRendererDevice& device : provider.list())
                all.push_back(std::move(device));
    return all;
}

const char* rendererHealthColour(RendererHealth health, bool lightGround)
{
    switch (health) {
    case RendererHealth::Amber: return lightGround ? "#B06E00" : "#E0A030";
    case RendererHealth::Red: return lightGround ? "#C62828" : "#FF5252";
    case RendererHealth::Good: break;
    }
    // Good ends here, as would a value outside the enum.
    return lightGround ? "#0A7A0A" : "#39C46A";
}

}  // namespace kvn
