#pragma once
// A single-shot timer behind an interface, so that the meeting service's
// waits (retries, requests asked again) run on a clock a test steps.
#include <functional>
#include <memory>

namespace kvn::meeting {

class OneShot {
public:
    virtual ~OneShot() = default;
    virtual void start(int ms) = 0;  // (re)starts; onTimeout once after `ms`
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    std::function<void()> onTimeout;
};

using OneShotMaker = std::function<std::unique_ptr<OneShot>()>;

// A QTimer on the calling thread's event loop.
std::unique_ptr<OneShot> makeQtOneShot();

}  // namespace kvn::meeting
