// XTest keystrokes. Virtual keys become X keysyms through one table;
// characters become their keysym (Latin-1 directly, the rest as Unicode
// keysyms). A keysym the keyboard map has at level 1 or 2 of some key is
// typed on that key, with Shift for level 2; any other gets a key code the
// map leaves empty, lent until restoreKeymap, so that é, Ж or F16 arrive
// whatever the layout.
#include "platform/key_injector.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace kvn {
namespace {

// Virtual keys of the named keys, modifiers and function keys.
constexpr std::array<std::pair<std::uint32_t, KeySym>, 18> kVirtualKeys{{
    {8, XK_BackSpace}, {9, XK_Tab},     {13, XK_Return},   {16, XK_Shift_L}, {17, XK_Control_L}, {18, XK_Alt_L},
    {27, XK_Escape},   {32, XK_space},  {33, XK_Prior},    {34, XK_Next},    {35, XK_End},       {36, XK_Home},
    {37, XK_Left},     {38, XK_Up},     {39, XK_Right},    {40, XK_Down},    {45, XK_Insert},    {46, XK_Delete},
}};

KeySym keysymOfVirtualKey(std::uint32_t vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 112 && vk <= 135)
        return XK_F1 + (vk - 112);
    for (const auto& [code, keysym] : kVirtualKeys)
        if (code == vk)
            return keysym;
    return NoSymbol;
}

KeySym keysymOfCharacter(std::uint32_t cp)
{
    if (cp == '\n' || cp == '\r')
        return XK_Return;
    if (cp == '\t')
        return XK_Tab;
    if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF))
        return KeySym(cp);
    return KeySym(0x01000000 | cp);
}

class XTestInjector : public KeyInjector {
public:
    explicit XTestInjector(::Display* display) : display_(display)
    {
        XDisplayKeycodes(display_, &minCode_, &maxCode_);
    }
    ~XTestInjector() override
    {
        restoreKeymap();
        XCloseDisplay(display_);
    }

    bool send(const std::vector<KeyInput>& batch, std::string* error) override
    {
        std::vector<std::pair<KeyCode, bool>> presses;  // key code, down
        for (const KeyInput& input : batch) {
            const KeySym keysym = input.kind == KeyInput::Kind::VirtualKey ? keysymOfVirtualKey(input.code)
                                                                            : keysymOfCharacter(input.code);
            const auto [code, shift] = place(keysym);
            if (code == 0) {
                if (error)
                    *error = "no key code free for this character";
                return false;
            }
            const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
            if (shift && !input.up)
                presses.emplace_back(shiftCode, true);
            presses.emplace_back(code, !input.up);
            if (shift && !input.up)
                presses.emplace_back(shiftCode, false);
        }
        for (const auto& [code, down] : presses)
            XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        XSync(display_, False);
        return true;
    }

    void restoreKeymap() override
    {
        if (lent_.empty())
            return;
        for (const auto& [keysym, code] : lent_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display_, code, 1, &none, 1);
        }
        lent_.clear();
        XSync(display_, False);
    }

private:
    // The key code of `keysym` and whether Shift selects it there; 0 when
    // neither the map nor a free code has it.
    std::pair<KeyCode, bool> place(KeySym keysym)
    {
        if (keysym == NoSymbol)
            return {0, false};
        if (const auto lent = lent_.find(keysym); lent != lent_.end())
            return {lent->second, false};
        for (int code = minCode_; code <= maxCode_; ++code)
            for (int level = 0; level < 2; ++level)
                if (XkbKeycodeToKeysym(display_, KeyCode(code), 0, level) == keysym)
                    return {KeyCode(code), level == 1};
        return {lend(keysym), false};
    }

    KeyCode lend(KeySym keysym)
    {
        for (int code = maxCode_; code >= minCode_; --code) {
            const bool taken = std::any_of(lent_.begin(), lent_.end(),
                                           [&](const auto& entry) { return entry.second == code; });
            if (taken || XkbKeycodeToKeysym(display_, KeyCode(code), 0, 0) != NoSymbol)
                continue;
            KeySym symbols[2] = {keysym, keysym};
            XChangeKeyboardMapping(display_, code, 2, symbols, 1);
            XSync(display_, False);
            lent_[keysym] = KeyCode(code);
            return KeyCode(code);
        }
        return 0;
    }

    ::Display* display_;
    int minCode_ = 8;
    int maxCode_ = 255;
    std::map<KeySym, KeyCode> lent_;
};

}  // namespace

std::unique_ptr<KeyInjector> openXTestInjector(std::string* error)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (error)
            *error = "no X display";
        return nullptr;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        if (error)
            *error = "the X display has no XTest";
        return nullptr;
    }
    return std::make_unique<XTestInjector>(display);
}

}  // namespace kvn
