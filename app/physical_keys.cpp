// Layout-free key codes from the X11 key codes of a US keyboard's places
// (evdev code + 8), so a command on Ctrl+C stays on that key under a
// Cyrillic layout.
#include "app/key_names.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace kvn {
namespace {

constexpr std::array<std::pair<quint32, char>, 40> kKeyPlaces{{
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {20, '-'}, {21, '='}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'},
    {32, 'O'}, {33, 'P'}, {34, '['}, {35, ']'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'},
    {44, 'J'}, {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
}};

bool isLatinOrDigit(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
           key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight || key == Qt::Key_Minus || key == Qt::Key_Equal;
}

}  // namespace

int physicalKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    if (isLatinOrDigit(key))
        return key;
    const quint32 code = event.nativeScanCode();
    for (const auto& [place, character] : kKeyPlaces)
        if (place == code)
            return character;
    return key;
}

}  // namespace kvn
