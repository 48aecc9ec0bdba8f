#pragma once
// What the Teleprompter window and the prompter display share: the key
// table that drives a prompter from the keyboard, the status line, and the
// choice of the screen a display opens on. GUI thread.
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QKeyEvent;

namespace kvn {
class Engine;
}

namespace kvn::presenter {

struct PrompterKeyAction {
    const char* function;
    const char* value;  // "" for none
};

// The table's action for a key (by its layout-free code, so Shift and the
// layout do not matter); none for other keys and any key with Ctrl, Alt or Meta.
std::optional<PrompterKeyAction> prompterKeyAction(const QKeyEvent& event);

// Runs the key's action on the input through runPrompterFunction; true when
// the key is one of the table's (whatever the function's result). False for
// an empty key.
bool handlePrompterKey(Engine& engine, const std::string& inputKey, const QKeyEvent& event);

// "Line n / m   ·   section   ·   m:ss remaining at this speed" for a
// position `pos` in a script whose last scroll position is `maxLine`;
// `section` empty reads "Top"; a speed of 0 or below gives "--:--".
QString prompterStatusLine(double pos, int maxLine, const QString& section, double speed);

// The screen index a display opens on: below 0 the first, past the end the
// last; -1 when there is no screen.
int displayScreenIndex(int screenCount, int index);
// The rectangle of that screen; a null rectangle when there is none.
QRect displayGeometry(const std::vector<QRect>& screens, int index);
// The screen the window's display group selects at first: the second of two or more.
int defaultDisplayScreen(int screenCount);

}  // namespace kvn::presenter
