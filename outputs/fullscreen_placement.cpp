/*
 * Works out where a full-screen window goes and where the picture lies inside it. A setting's text
 * becomes a display index, a stored rectangle is shifted onto that display, and the primary is
 * avoided when there is another. The overloads that ask Qt for its screens only gather them and
 * pass them to the forms working on plain values.
 */
#include "outputs/fullscreen_placement.h"

#include "model/app_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kvn {

namespace {

// 64-bit product, so large rectangles cannot overflow an int.
long long overlapArea(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

}  // namespace

int displayIndex(const std::string& display, int count)
{
    if (count <= 0 || display.empty() || display == "None")
        return -1;
    long long number = 0;
    std::size_t i = 0;
    // Leading digits only; more than nine of them is past any display anyway.
    for (; i < display.size() && i < 9 && std::isdigit(static_cast<unsigned char>(display[i])); ++i)
        number = number * 10 + (display[i] - '0');
    // A tenth digit makes the number count as the last display.
    if (i == 9 && i < display.size() && std::isdigit(static_cast<unsigned char>(display[i])))
        number = count;
    // With three displays "2 left" gives 1 and "7" gives 2; text without leading digits leaves
    // number at 0, and the clamp lifts -1 to 0.
    return int(std::clamp<long long>(number - 1, 0, count - 1));
}


QScreen* fullscreenScreen(const std::vector<FullscreenSettings>& entries, int n)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (n < 0 || n >= int(entries.size()) || screens.isEmpty())
        return nullptr;
    const int index = displayIndex(entries[std::size_t(n)].display, int(screens.size()));
    return index < 0 ? nullptr : screens[index];
}

QRect placeOnScreen(const QRect& rect, const QRect& target, const QList<QRect>& screens)
{
    int best = -1;
    long long bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const long long area = overlapArea(rect, screens[i]);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best < 0)
        return QRect(target.topLeft(), rect.size());
    // A tie keeps the rectangle where it is.
    if (overlapArea(rect, target) >= bestArea)
        return rect;
    // Keeps the place within the display: x = 100 on a display starting at 0 becomes 2020 on one
    // starting at 1920.
    return rect.translated(target.topLeft() - screens[best].topLeft());
}

QRect placeOnScreen(const QRect& rect, QScreen* target)
{
    QList<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens())
        geometries.push_back(screen->geometry());
    return placeOnScreen(rect, target ? target->geometry() : QRect(), geometries);
}

int avoidPrimary(int chosen, int count, const std::function<bool(int display)>& taken)
{
    if (chosen != 0 || count < 2)
        return chosen;
    // Starts at 1, so the primary is never offered to `taken`.
    for (int i = 1; i < count; ++i)
        if (!taken(i))
            return i;
    return 1;
}

QRect letterboxRect(const QSize& size, int productionWidth, int productionHeight)
{
    const double aspect = double(productionWidth) / std::max(1, productionHeight);
    int w = size.width();
    int h = int(std::lround(size.width() / aspect));
    // Full width is tried first. A 1920x1080 picture in 1920x1200 fits with 60 rows above; in
    // 1920x1000 it would be too high, so the height rules and the width becomes 1778.
    if (h > size.height()) {
        h = size.height();
        w = int(std::lround(size.height() * aspect));
    }
    return QRect((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

int surfacePad(const char* value)
{
    if (!value || !*value)
        return 1;
    char* end = nullptr;
    const long parsed = std::strtol(value, &end, 10);
    // Anything left after the number rejects the whole value: "3px" gives 1, not 3, while "20" is
    // clamped to 8.
    if (*end != '\0')
        return 1;
    return int(std::clamp(parsed, -8L, 8L));
}

}  // namespace kvn
