// The four full-screen outputs of the output controller: opening each on
// its display, closing, toggling, following settings changes and
// publishing which are open in the production's status.
#include "engine/engine.h"
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/fullscreen_placement.h"
#include "outputs/fullscreen_window.h"
#include "outputs/outputs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>

namespace kvn {

namespace {

// Size of the loops over fullscreens_ and the upper bound for a valid output number.
constexpr int kFullscreens = 4;

// Null when n has no settings entry. The pointer leads into the live settings, so callers use it
// at once or copy the entry.
const FullscreenSettings* settingsOf(int n)
{
    const auto& entries = Store::instance().settings.display.fullscreen;
    return n >= 0 && n < int(entries.size()) ? &entries[std::size_t(n)] : nullptr;
}

// The source's view with only the overlay channels the output shows, through its levels.
ViewKind viewFor(const FullscreenSettings& entry)
{
    return applyLevels(maskedOutputView(viewKindFor(entry.source), entry.overlays), entry.blackLevel,
                       entry.whiteLevel);
}

}  // namespace

FullscreenWindow* Outputs::fullscreenWindow(int n) const
{
    return n >= 0 && n < kFullscreens ? fullscreens_[n] : nullptr;
}

// Opens output n anew: a window already open there is closed first, so changed display, position
// and window flags take effect.
void Outputs::openFullscreen(int n)
{
    if (n < 0 || n >= kFullscreens || !settingsOf(n))
        return;
    const FullscreenSettings entry = *settingsOf(n);
    // This check comes before the close, so an output set to "None" leaves a window already open
    // at n as it is.
    if (entry.display.empty() || entry.display == "None")
        return;
    closeFullscreen(n);

    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = fullscreenScreen(n);
    if (screen && screen == QGuiApplication::primaryScreen()) {
        // Never over the operator's display while another one exists.
        const auto taken = [&](int index) {
            // A display is taken when another output's settings name it, open or not, or when
            // another output's window stands on it. The second test catches windows that were
            // themselves moved off the primary.
            for (int i = 0; i < kFullscreens; ++i) {
                if (i == n)
                    continue;
                if (fullscreenScreen(i) == screens[index])
                    return true;
                if (fullscreens_[i] && fullscreens_[i]->screen() == screens[index])
                    return true;
            }
            return false;
        };
        // With two displays and the primary chosen, the result is the second one even when it is
        // taken; with a single display the primary stays.
        screen = screens[avoidPrimary(int(screens.indexOf(screen)), int(screens.size()), taken)];
    }
    if (!screen)
        return;
    const int screenNumber = int(screens.indexOf(screen));

    auto* window = new FullscreenWindow(n, viewFor(entry));
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (entry.onTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (entry.minimise)
        flags |= Qt::Tool;
    window->setWindowFlags(flags);
    if (entry.hideCursor)
        window->setCursorHidden(true);
    // When the active window is on another display, the new one opens without taking the keyboard
    // focus from it.
    if (QWidget* active = QApplication::activeWindow(); active && active->screen() != screen)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    fullscreens_[n] = window;
    // Covers windows that close themselves, such as on Escape. The comparison matters when the
    // slot has been refilled before the old window is destroyed: the new window must stay
    // recorded.
    connect(window, &QObject::destroyed, this, [this, n, window] {
        if (fullscreens_[n] == window)
            fullscreens_[n] = nullptr;
        publishFullscreens();
    });

    // An empty rectangle stands for filling the whole display; a stored width or height of 0 or
    // less leads there too.
    const QRect rect = entry.positionEnabled && entry.w > 0 && entry.h > 0
                           ? placeOnScreen(QRect(entry.x, entry.y, entry.w, entry.h), screen)
                           : QRect();
    window->setScreen(screen);
    window->setGeometry(rect.isEmpty() ? screen->geometry() : rect);
    // Asking for the id creates the native window now, after flags, screen and geometry are set
    // and before it is shown.
    window->winId();
    if (rect.isEmpty())
        window->showFullScreen();
    else
        window->show();
    window->raise();
    log("Fullscreen " + std::to_string(n + 1) + ": " + entry.source + " on display " + std::to_string(screenNumber + 1));
    publishFullscreens();
}

void Outputs::openAllFullscreens()
{
    for (int n = 0; n < kFullscreens; ++n)
        openFullscreen(n);
}

void Outputs::closeFullscreen(int n)
{
    // A negative n closes every open output.
    for (int i = 0; i < kFullscreens; ++i) {
        if ((n >= 0 && i != n) || !fullscreens_[i])
            continue;
        // The slot is empty before the window goes, so its destroyed handler finds nothing to clear.
        FullscreenWindow* window = fullscreens_[i];
        fullscreens_[i] = nullptr;
        window->close();
    }
    // Publishes at once; the later destroyed handler publishes again, but then finds the status
    // unchanged.
    publishFullscreens();
}

void Outputs::toggleFullscreen(int n)
{
    // Guards the array access below. Negative numbers pass, as they mean all outputs.
    if (n > 3)
        return;
    if (n >= 0) {
        if (fullscreens_[n])
            closeFullscreen(n);
        else
            openFullscreen(n);
        return;
    }
    // One open window is enough to make this a close: with only output 3 open, the others are not
    // opened.
    const bool anyOpen = std::any_of(std::begin(fullscreens_), std::end(fullscreens_), [](auto* w) { return w; });
    if (anyOpen)
        closeFullscreen(-1);
    else
        openAllFullscreens();
}

// Applies to an open window what can change while it shows: view, range and cursor. Display,
// position and window flags are read only by openFullscreen().
void Outputs::refreshFullscreen(int n)
{
    FullscreenWindow* window = fullscreenWindow(n);
    const FullscreenSettings* entry = settingsOf(n);
    if (!window || !entry)
        return;
    window->setView(viewFor(*entry));
    window->setLimitedRange(entry->limitedRange);
    window->setCursorHidden(entry->hideCursor);
}

void Outputs::publishFullscreens()
{
    std::vector<bool> open(kFullscreens);
    bool any = false;
    for (int i = 0; i < kFullscreens; ++i) {
        open[std::size_t(i)] = fullscreens_[i] != nullptr;
        any = any || open[std::size_t(i)];
    }
    Store& store = Store::instance();
    const OutputsStatus& status = store.state.outputsStatus;
    // Opening, closing and destroying all call this, so the store is patched only when the set of
    // open outputs has really changed.
    if (status.fullscreen == any && status.fullscreenOn == open)
        return;
    store.patch(
        [&](ProductionState& state) {
            state.outputsStatus.fullscreen = any;
            state.outputsStatus.fullscreenOn = open;
        },
        false);
}

}  // namespace kvn
