#include "app/external_renderers.h"

#include <utility>

namespace kvn {

std::vector<ExternalRendererProvider>& ExternalRendererRegistry::providers()
{
    static std::vector<ExternalRendererProvider> list;
    return list;
}

void ExternalRendererRegistry::add(ExternalRendererProvider provider) { providers().push_back(std::move(provider)); }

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
    for (const ExternalRendererProvider& provider : providers())
        if (provider.list)
            for (ExternalRendererDevice& device : provider.list())
                all.push_back(std::move(device));
    return all;
}

}  // namespace kvn
