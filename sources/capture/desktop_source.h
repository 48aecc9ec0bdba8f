#pragma once
// The Desktop input: one whole screen ("screen:<name>", else the primary
// screen) or one program's window ("window:..." ids of window_capture.h),
// which is looked for again every 2.5 s while it is lost. Screens are read
// from the root window at the Qt screen's geometry.
#include "sources/source.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace kvn {

namespace wincap {
class Stream;
}
namespace x11 {
class WindowReader;
}

// One target the input dialogs and menus offer.
struct CaptureTarget {
    std::string id;     // the input's desktopSourceId
    std::string label;  // what the operator reads
    bool isWindow = false;
    std::int32_t windowHandle = 0;  // 0 for screens
};
using DesktopTarget = CaptureTarget;

// GUI thread: every screen ("Display<n> (<name>)"), then every listable
// window. A given error text is cleared.
std::vector<CaptureTarget> listScreensAndWindows(std::string* error = nullptr);

class DesktopSource : public QObject, public Source {
public:
    explicit DesktopSource(const InputState& input);
    ~DesktopSource() override;

    void start() override;
    // GUI thread: (re)starts the window capture.
    void startNative();
    // GUI thread: the captured window was lost.
    void waitForWindow(const std::string& text);

private:
    void startScreen(const std::string& id);

    std::string target_;
    std::unique_ptr<x11::WindowReader> screen_;
    std::unique_ptr<wincap::Stream> stream_;
    QTimer* retry_ = nullptr;
    std::atomic<int> lastWidth_{0};
    std::atomic<int> lastHeight_{0};
    bool waiting_ = false;
};

}  // namespace kvn
