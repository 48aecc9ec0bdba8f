// Desktop virtual-key codes from X11 key events: a Latin letter as the
// layout gives it, else the key's place on a US keyboard (evdev code + 8),
// so that a shortcut on the Q key stays there under a Cyrillic layout.
#include "app/key_names.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace kvn {
namespace {

// X11 key code -> the virtual-key code of the US key at that place.
constexpr std::array<std::pair<quint32, int>, 47> kUsPlaces{{
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'},
    {18, '9'}, {19, '0'}, {20, 189}, {21, 187}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'},
    {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'}, {33, 'P'}, {34, 219}, {35, 221},
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {47, 186}, {48, 222}, {49, 192}, {51, 220}, {52, 'Z'}, {53, 'X'}, {54, 'C'},
    {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'}, {59, 188}, {60, 190}, {61, 191},
}};

}  // namespace

int nativeVk(const QKeyEvent& event)
{
    const quint32 code = event.nativeScanCode();
    if (code == 0 || event.modifiers().testFlag(Qt::KeypadModifier))
        return 0;  // synthetic, offscreen or keypad: Qt's key code decides
    const quint32 keysym = event.nativeVirtualKey();
    if (keysym >= 'a' && keysym <= 'z')
        return int(keysym - 'a' + 'A');
    if (keysym >= 'A' && keysym <= 'Z')
        return int(keysym);
    for (const auto& [place, vk] : kUsPlaces)
        if (place == code)
            return vk;
    return 0;
}

}  // namespace kvn
