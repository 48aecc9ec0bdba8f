// The prompter key table, the status line and the display's screen choice.
#include "production/presenter/prompt_controls.h"

#include "app/key_names.h"
#include "production/presenter/prompt_register.h"

#include <QKeyEvent>

#include <array>
#include <cmath>

namespace kvn::presenter {

namespace {

// Turns key presses into prompter function calls, and works out the status line and the screen for
// a display. A key event passes through the table to a function name and value, which
// handlePrompterKey runs on the given input. The remaining functions are plain calculations on
// their arguments, and nothing here keeps state.
struct KeyRow {
    int key;
    PrompterKeyAction action;
};

// keyEventName gives '=' for the "+" / "=" key and '-' for the minus key.
constexpr std::array<KeyRow, 12> kKeys{{
    {Qt::Key_Space, {"PrompterPlayPause", ""}},
    {Qt::Key_Plus, {"PrompterFontSize", "+4"}},
    {Qt::Key_Equal, {"PrompterFontSize", "+4"}},
    {Qt::Key_Minus, {"PrompterFontSize", "-4"}},
    {Qt::Key_Home, {"PrompterTop", ""}},
    {Qt::Key_Left, {"PrompterScroll", "-1"}},
    {Qt::Key_Right, {"PrompterScroll", "1"}},
    {Qt::Key_Up, {"PrompterSpeed", "+10"}},
    {Qt::Key_Down, {"PrompterSpeed", "-10"}},
    {Qt::Key_PageUp, {"PrompterPreviousSection", ""}},
    {Qt::Key_PageDown, {"PrompterNextSection", ""}},
    {Qt::Key_Underscore, {"PrompterFontSize", "-4"}},
}};

// Half away from zero.
long long roundAway(double v) { return static_cast<long long>(std::round(v)); }

}  // namespace

std::optional<PrompterKeyAction> prompterKeyAction(const QKeyEvent& event)
{
    // Shift is not in this mask, so a "+" typed with Shift still finds its row.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int key = keyEventName(event);
    // A row matches by either code, the layout-free one or Qt's own; the first matching row wins.
    for (const KeyRow& row : kKeys)
        if (row.key == key || row.key == event.key())
            return row.action;
    return std::nullopt;
}

bool handlePrompterKey(Engine& engine, const std::string& inputKey, const QKeyEvent& event)
{
    if (inputKey.empty())
        return false;
    const std::optional<PrompterKeyAction> action = prompterKeyAction(event);
    if (!action)
        return false;
    runPrompterFunction(engine, action->function, inputKey, action->value);
    return true;
}

QString prompterStatusLine(double pos, int maxLine, const QString& section, double speed)
{
    // Speed is in lines per minute: from position 10 to 40 at 60 the rest takes 30 seconds. NaN
    // marks a speed that never arrives and fails the finite test below.
    const double remaining = speed > 0 ? (maxLine - pos) / speed * 60 : std::nan("");
    QString time = QStringLiteral("--:--");
    if (std::isfinite(remaining) && remaining >= 0) {
        // Rounding to whole seconds before the split lets 59.6 read "1:00" and not "0:60".
        const long long n = roundAway(remaining);
        time = QStringLiteral("%1:%2").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("Line %1 / %2   ·   %3   ·   %4 remaining at this speed")
        .arg(static_cast<long long>(std::floor(pos)) + 1)
        .arg(maxLine + 1)
        .arg(section.isEmpty() ? QStringLiteral("Top") : section)
        .arg(time);
}

int displayScreenIndex(int screenCount, int index)
{
    if (screenCount <= 0)
        return -1;
    return index < 0 ? 0 : (index >= screenCount ? screenCount - 1 : index);
}

QRect displayGeometry(const std::vector<QRect>& screens, int index)
{
    const int i = displayScreenIndex(static_cast<int>(screens.size()), index);
    return i < 0 ? QRect() : screens[static_cast<std::size_t>(i)];
}

int defaultDisplayScreen(int screenCount) { return screenCount >= 2 ? 1 : 0; }

}  // namespace kvn::presenter
