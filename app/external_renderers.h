#pragma once
// The process-wide list of external renderer providers: video-card outputs
// (and the like) that the External output hands its pictures to. Providers
// register at module init; the External output finds one by device id.
// GUI thread.
#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct ExternalOutput;

struct ExternalRendererProvider {
    std::string name;
    std::function<std::vector<std::string>()> list;  // device ids offered
    std::function<bool(const std::string& device)> claims;
    // Starts External `output`+1 on the entry's device; false with `error` set on failure.
    std::function<bool(int output, const ExternalOutput& settings, std::string& error)> start;
    std::function<void(int output)> stop;
    std::function<std::string(int output)> status;
    std::function<std::string()> statusJson;
};

class ExternalRendererRegistry {
public:
    static std::vector<ExternalRendererProvider>& providers();
    static void add(ExternalRendererProvider provider);
    // The first provider that claims the device id; null when none does.
    static const ExternalRendererProvider* find(const std::string& device);
};

}  // namespace kvn
