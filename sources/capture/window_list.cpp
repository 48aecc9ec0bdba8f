// The window list, ids and finding a window again from its id.
#include "sources/capture/window_capture.h"
#include "sources/capture/window_system.h"

#include <cstdlib>
#include <unistd.h>

namespace kvn::wincap {

namespace {

constexpr std::size_t kTitleLimit = 511;
// In pixels, for both sides: a 39x500 window is not listed.
constexpr int kMinimumSide = 40;

// Asks for the shared display on each call instead of keeping it. Without a display the answers
// are empty or false, so callers need no check of their own.
class DisplayWindows : public WindowSystem {
public:
    std::vector<x11::WindowId> topLevelWindows() override
    {
        x11::Display* d = x11::Display::shared();
        return d ? d->topLevelWindows() : std::vector<x11::WindowId>{};
    }
    std::optional<x11::WindowFacts> describe(x11::WindowId id) override
    {
        x11::Display* d = x11::Display::shared();
        return d ? d->describe(id) : std::nullopt;
    }
    bool exists(x11::WindowId id) override
    {
        x11::Display* d = x11::Display::shared();
        return d && d->exists(id);
    }
    std::uint32_t ownPid() override { return std::uint32_t(getpid()); }
};

// Not owned: whoever sets it must keep the object alive until it is replaced or set to null.
WindowSystem* installed = nullptr;

// At most 511 characters (code points), cut on a character boundary.
std::string limitTitle(const std::string& title)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < title.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
        if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80)
            continue;
        // True at the first byte of character 512, so the cut keeps exactly 511 whole characters.
        if (chars++ == kTitleLimit)
            return title.substr(0, i);
    }
    return title;
}

// A minimised window may be unmapped, yet it still counts as present.
bool visible(const x11::WindowFacts& w) { return w.mapped || w.minimised; }

bool ownRoot(const x11::WindowFacts& w, WindowSystem& system) { return w.topLevel && w.pid != system.ownPid(); }

// The flags tell an empty field from an absent one: "5|" has an empty second field, "5" has none.
struct Fields {
    std::string first, second, third;
    bool hasSecond = false, hasThird = false;
};

// "a|b|c...": the third field keeps any further "|".
Fields splitFields(const std::string& rest)
{
    Fields f;
    const auto bar1 = rest.find('|');
    f.first = rest.substr(0, bar1);
    if (bar1 == std::string::npos)
        return f;
    f.hasSecond = true;
    const auto bar2 = rest.find('|', bar1 + 1);
    f.second = rest.substr(bar1 + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar1 - 1);
    if (bar2 == std::string::npos)
        return f;
    f.hasThird = true;
    f.third = rest.substr(bar2 + 1);
    return f;
}

}  // namespace

WindowSystem* windowSystem()
{
    static DisplayWindows display;
    // An installed system comes first and works without any X display; null means there are no
    // windows to ask about.
    if (installed)
        return installed;
    return x11::Display::shared() ? &display : nullptr;
}

void setWindowSystem(WindowSystem* system) { installed = system; }

bool isListable(const x11::WindowFacts& w)
{
    WindowSystem* system = windowSystem();
    if (!system || !visible(w) || !ownRoot(w, *system) || w.toolWindow || w.otherDesktop || w.title.empty())
        return false;
    // The size of a minimised window is not held against it.
    return w.minimised || (w.width >= kMinimumSide && w.height >= kMinimumSide);
}

bool isCapturableNow(const x11::WindowFacts& w)
{
    // Looser than isListable in that title, size and owning process are not looked at, but
    // stricter in refusing disabled windows.
    return w.topLevel && visible(w) && !w.disabled && !w.toolWindow && !w.otherDesktop;
}

WindowInfo describeWindow(const x11::WindowFacts& w)
{
    WindowInfo info;
    info.hwnd = w.id;
    info.exe = w.exe;
    info.app = w.exe;
    // "notes.exe" becomes "notes"; a bare ".exe" stays as it is, so app is not left empty.
    if (info.exe.size() > 4 && info.exe.compare(info.exe.size() - 4, 4, ".exe") == 0)
        info.app = info.exe.substr(0, info.exe.size() - 4);
    info.title = limitTitle(w.title);
    info.width = w.width;
    info.height = w.height;
    return info;
}

std::vector<WindowInfo> listWindows(std::string* error)
{
    if (error)
        error->clear();
    std::vector<WindowInfo> out;
    WindowSystem* system = windowSystem();
    if (!system)
        return out;
    for (x11::WindowId id : system->topLevelWindows()) {
        const std::optional<x11::WindowFacts> facts = system->describe(id);
        // A window can close between the listing and this query, so missing facts are simply
        // passed over.
        if (facts && isListable(*facts))
            out.push_back(describeWindow(*facts));
    }
    return out;
}

std::string windowId(const WindowInfo& w)
{
    // The title goes last because it may contain "|", which splitFields leaves intact in the third
    // field.
    return "window:win:" + std::to_string(std::uint32_t(w.hwnd & 0xFFFFFFFFu)) + "|" + w.exe + "|" + w.title;
}

std::string displayName(const WindowInfo& w) { return w.title.empty() ? w.app : w.title; }

bool isWindowId(const std::string& id) { return id.size() >= 7 && id.compare(0, 7, "window:") == 0; }

WindowRef parseWindowId(const std::string& id)
{
    WindowRef ref;
    if (id.compare(0, 11, "window:win:") == 0) {
        const Fields f = splitFields(id.substr(11));
        // Text that isn't a number gives 0, which resolveWindow takes as no handle.
        ref.hwnd = std::strtoul(f.first.c_str(), nullptr, 10) & 0xFFFFFFFFu;
        if (f.hasSecond)
            ref.exe = f.second;
        if (f.hasThird)
            ref.title = f.third;
        return ref;
    }
    // Only the title of such an id is kept. Handle and program stay empty, so the window is
    // searched for by title alone.
    if (id.size() > 10 && id.compare(0, 11, "window:mac:") == 0) {
        const Fields f = splitFields(id.substr(11));
        if (f.hasThird)
            ref.title = f.third;
        return ref;
    }
    // Any other id is a prefix and a title: "window:Notes" gives "Notes".
    ref.title = id.size() > 7 ? id.substr(7) : std::string();
    return ref;
}

std::uint64_t resolveWindow(const WindowRef& ref, bool allowFallback, bool* notCapturable)
{
    if (notCapturable)
        *notCapturable = false;
    WindowSystem* system = windowSystem();
    if (!system)
        return 0;
    if (ref.hwnd != 0) {
        const std::optional<x11::WindowFacts> w = system->describe(x11::WindowId(ref.hwnd));
        if (w && ownRoot(*w, *system)) {
            // X reuses the ids of windows that closed: without the looser
            // match, a handle names the window only while it has the stored title.
            const bool sameWindow = allowFallback || ref.title.empty() || limitTitle(w->title) == ref.title;
            // Without a stored program, any visible window with a title will do; otherwise the
            // program must be equal.
            const bool matches =
                sameWindow && (ref.exe.empty() ? (visible(*w) && !w->title.empty()) : ref.exe == w->exe);
            if (matches) {
                if (isCapturableNow(*w))
                    return w->id;
                if (notCapturable)
                    *notCapturable = true;
                // The right window was found but can't be captured now. Searching on could pick a
                // different window of the same program.
                return 0;
            }
        }
    }
    std::uint64_t titleMatch = 0;
    std::uint64_t largest = 0;
    std::int64_t largestArea = 0;
    for (x11::WindowId id : system->topLevelWindows()) {
        const std::optional<x11::WindowFacts> w = system->describe(id);
        if (!w || !isListable(*w))
            continue;
        // With no stored program both sides are empty, so the test lets every window through.
        const std::string exe = ref.exe.empty() ? std::string() : w->exe;
        if (exe != ref.exe)
            continue;
        // The first match is kept, which is the one topmost in the order the system lists them.
        if (!titleMatch && !ref.title.empty() && limitTitle(w->title) == ref.title)
            titleMatch = w->id;
        if (!ref.exe.empty()) {
            // Widened before multiplying so that large sizes can't overflow. A minimised window
            // counts as 0 and can't beat the starting value, so it is never the fallback.
            const std::int64_t area = w->minimised ? 0 : std::int64_t(w->width) * w->height;
            if (area > largestArea) {
                largestArea = area;
                largest = w->id;
            }
        }
    }
    // An exact title wins over a larger window, with or without the fallback.
    if (titleMatch)
        return titleMatch;
    return allowFallback ? largest : 0;
}

std::map<std::string, CachedWindow>& windowCache()
{
    // Hands out the one shared map and takes no lock itself; windowCacheMutex is a separate call.
    static std::map<std::string, CachedWindow> cache;
    return cache;
}

std::mutex& windowCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

void thumbnails(const std::vector<std::int32_t>& ids, std::function<void(std::int32_t, const QImage&)> done)
{
    for (std::int32_t id : ids)
        done(id, QImage());
    // Drops the callback, and whatever it captured, once the last id is answered.
    done = nullptr;
}

}  // namespace kvn::wincap
