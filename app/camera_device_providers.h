#pragma once
// The process-wide list of camera device providers: capture cards (and the
// like) whose devices the Camera page of the Add Input dialog lists before
// the system's cameras. Providers register at module init; the Camera page
// reads them. GUI thread.
#include "app/input_pages.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QObject;

namespace kvn {

class CameraDeviceRegistry {
public:
    // One device of a provider, as the Camera page offers its choices.
    struct Device {
        std::string id;
        std::string name;
        std::string label;  // may be empty; listed as "name  —  label"
        std::vector<std::string> inputs;
        std::vector<std::string> resolutions;
        std::vector<std::string> pixelFormats;
        std::vector<std::string> audioInputs;
        std::map<std::string, std::vector<std::string>> frameRates;  // by resolution text
        std::vector<std::pair<std::string, std::string>> keySources;  // {value, display text}
    };
    // What the operator chose for a provider device.
    struct Choices {
        std::string input;
        std::string resolution;
        std::string frameRate;
        std::string videoFormat;
        std::string audioInput;
        bool audioEnabled = true;
        std::string keySource;  // empty: none
    };
    // Each function may be empty.
    struct Provider {
        std::function<std::vector<Device>()> list;
        std::function<NewInput(const Device&, const Choices&)> make;
        // The system camera of that description is one of this provider's own cards.
        std::function<bool(const std::string& description)> claims;
        // The driver's state; empty when there is nothing to say, a text
        // containing "not installed" when the driver is missing.
        std::function<std::string()> status;
        // Called once by every Add Input dialog as it opens.
        std::function<void()> reset;
    };

    // In registration order; created on first use.
    static std::vector<Provider>& providers();
    static void add(Provider provider);

    // A provider's devices or status changed (its driver published a new
    // list): every open page that lists them reads them again.
    static void devicesChanged();
    // Calls `listener` on each devicesChanged while `context` lives.
    static void onDevicesChanged(QObject* context, std::function<void()> listener);
};

}  // namespace kvn
