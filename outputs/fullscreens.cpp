/*
 * Keeps up to four borderless windows, one slot each in windows_, in step with the display
 * settings. Opening replaces the slot's old window, picks a screen, shows the new window and ties
 * its destruction back to the slot, so a window that goes by itself is noticed too. Each of these
 * changes ends in publish(), which patches the store when the slots differ from it. Changed
 * settings reach open windows through refresh(), without reopening them.
 */
#include "outputs/fullscreens.h"
#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/fullscreen_placement.h"
#include "outputs/fullscreen_window.h"
#include "outputs/outputs_log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>

namespace kvn {

namespace {

constexpr int kFullscreens = 4;

// The bound is the list's own size, not kFullscreens, so callers must check for null.
const FullscreenSettings* settingsOf(const Store& store, int n)
{
    const auto& entries = store.settings.display.fullscreen;
    return n >= 0 && n < int(entries.size()) ? &entries[std::size_t(n)] : nullptr;
}

// The source's view with only the overlay channels the output shows, through its levels.
ViewKind viewFor(const SourceViews& views, const FullscreenSettings& entry)
{
    return applyLevels(maskedOutputView(views(entry.source), entry.overlays), entry.blackLevel, entry.whiteLevel);
}

}  // namespace

Fullscreens::Fullscreens(Store& store, Engine* engine, OutputsLog& log, SourceViews views)
    : store_(store), engine_(engine), log_(log), views_(std::move(views))
{
}

FullscreenWindow* Fullscreens::window(int n) const { return n >= 0 && n < kFullscreens ? windows_[n] : nullptr; }

void Fullscreens::open(int n)
{
    if (!engine_ || n < 0 || n >= kFullscreens || !settingsOf(store_, n))
        return;
    // A copy, because close() and publish() patch the store before these values are last used.
    const FullscreenSettings entry = *settingsOf(store_, n);
    if (entry.display.empty() || entry.display == "None")
        return;
    // From here on the old window is gone, so output n ends up closed if no screen is found below.
    close(n);

    const auto& entries = store_.settings.display.fullscreen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = fullscreenScreen(entries, n);
    if (screen && screen == QGuiApplication::primaryScreen()) {
        // Never over the operator's display while another one exists.
        const auto taken = [&](int index) {
            // A display counts as taken when another output's settings lead to it, even if that
            // output is closed, or when another open window is on it now.
            for (int i = 0; i < kFullscreens; ++i) {
                if (i == n)
                    continue;
                if (fullscreenScreen(entries, i) == screens[index])
                    return true;
                if (windows_[i] && windows_[i]->screen() == screens[index])
                    return true;
            }
            return false;
        };
        screen = screens[avoidPrimary(int(screens.indexOf(screen)), int(screens.size()), taken)];
    }
    if (!screen)
        return;
    const int screenNumber = int(screens.indexOf(screen));

    auto* window = new FullscreenWindow(*engine_, n, viewFor(views_, entry));
    // The flags are set before the window is shown, as setWindowFlags hides a visible widget.
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (entry.onTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (entry.minimise)
        flags |= Qt::Tool;
    window->setWindowFlags(flags);
    if (entry.hideCursor)
        window->setCursorHidden(true);
    // With the active window on another screen, showing this one must not pull the keyboard focus
    // away from it.
    if (QWidget* active = QApplication::activeWindow(); active && active->screen() != screen)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    windows_[n] = window;
    // The pointer is only compared here, never dereferenced. A replaced window may be deleted
    // after its successor took the slot; without the comparison it would clear the new pointer.
    connect(window, &QObject::destroyed, this, [this, n, window] {
        if (windows_[n] == window)
            windows_[n] = nullptr;
        publish();
    });

    // An empty rectangle stands for the whole screen: a position with w 1280 and h 0 opens full
    // screen.
    const QRect rect = entry.positionEnabled && entry.w > 0 && entry.h > 0
                           ? placeOnScreen(QRect(entry.x, entry.y, entry.w, entry.h), screen)
                           : QRect();
    window->setScreen(screen);
    window->setGeometry(rect.isEmpty() ? screen->geometry() : rect);
    window->winId();
    if (rect.isEmpty())
        window->showFullScreen();
    else
        window->show();
    window->raise();
    log_.add("Fullscreen " + std::to_string(n + 1) + ": " + entry.source + " on display "
             + std::to_string(screenNumber + 1));
    publish();
}

void Fullscreens::openAll()
{
    for (int n = 0; n < kFullscreens; ++n)
        open(n);
}

void Fullscreens::close(int n)
{
    for (int i = 0; i < kFullscreens; ++i) {
        if ((n >= 0 && i != n) || !windows_[i])
            continue;
        // The slot is empty before the window goes, so its destroyed handler finds nothing to clear.
        FullscreenWindow* window = windows_[i];
        windows_[i] = nullptr;
        window->close();
    }
    publish();
}

void Fullscreens::toggle(int n)
{
    // Checked before windows_ is indexed; negative numbers go on to the group toggle below.
    if (n > 3)
        return;
    if (n >= 0) {
        if (windows_[n])
            close(n);
        else
            open(n);
        return;
    }
    const bool anyOpen = std::any_of(std::begin(windows_), std::end(windows_), [](auto* w) { return w; });
    if (anyOpen)
        close(-1);
    else
        openAll();
}

void Fullscreens::refresh(int n)
{
    FullscreenWindow* open = window(n);
    const FullscreenSettings* entry = settingsOf(store_, n);
    if (!open || !entry)
        return;
    open->setView(viewFor(views_, *entry));
    open->setLimitedRange(entry->limitedRange);
    open->setCursorHidden(entry->hideCursor);
}

void Fullscreens::stopAll()
{
    close(-1);
    // Closed windows may still wait for their deferred deletion, which normally needs the event
    // loop; this runs it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Fullscreens::settingsChanged()
{
    for (int n = 0; n < kFullscreens; ++n)
        if (windows_[n])
            refresh(n);
}

void Fullscreens::publish()
{
    std::vector<bool> open(kFullscreens);
    bool any = false;
    for (int i = 0; i < kFullscreens; ++i) {
        open[std::size_t(i)] = windows_[i] != nullptr;
        any = any || open[std::size_t(i)];
    }
    const OutputsStatus& status = store_.state.outputsStatus;
    // close() and the destroyed handler can both publish the same closing; the second finds
    // nothing changed and leaves the store alone.
    if (status.fullscreen == any && status.fullscreenOn == open)
        return;
    store_.patch(
        [&](ProductionState& state) {
            state.outputsStatus.fullscreen = any;
            state.outputsStatus.fullscreenOn = open;
        },
        false);
}

}  // namespace kvn
