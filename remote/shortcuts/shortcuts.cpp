/*
 * Turns key presses from the application-wide event filter into calls on the engine, and sets up
 * the timers and connections that feed the MIDI and game-controller side. A press first goes to a
 * waiting learn handler; otherwise it passes the window, dialog and text-entry checks in
 * eventFilter and handleKeyPress, triggerKey picks the matching shortcuts, and run builds and
 * executes each call. Failures come back through the event loop as throttled toasts. Nothing runs
 * before init has supplied the engine, and init needs any substitute MIDI back end to be set
 * before it.
 */
#include "remote/shortcuts/shortcuts.h"

#include "app/key_names.h"
#include "app/log.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "model/control_settings.h"
#include "model/function_call.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "platform/gamepads.h"
#include "platform/midi_backend.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

constexpr int kToastMs = 4000;
constexpr int kDeviceCheckMs = 3000;
constexpr int kControllerPollMs = 30;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr;
}

// Text entry keeps its keys.
bool isTextEntry(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    // A combo box that only offers a list does not count as text entry, so shortcuts still work
    // while it has the focus.
    return combo && combo->isEditable();
}

// An extra key made only of digits is a game-controller button number.
bool isChainedKey(const std::string& key)
{
    // One non-digit is enough: "F5" is chained as a key, while "12" is left out as a button
    // number.
    return std::any_of(key.begin(), key.end(), [](char c) { return c < '0' || c > '9'; });
}

qint64 monotonicMs()
{
    // Time counts from the first call, so it starts near 0 and is unaffected by changes to the
    // system clock.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

Shortcuts::Shortcuts(QObject* parent) : QObject(parent)
{
    // The timers are only configured here; init starts them once there is an engine and a MIDI
    // system to ask.
    deviceCheck_.setInterval(kDeviceCheckMs);
    connect(&deviceCheck_, &QTimer::timeout, this, &Shortcuts::checkMidiDevices);
    controllerPoll_.setInterval(kControllerPollMs);
    connect(&controllerPoll_, &QTimer::timeout, this, &Shortcuts::pollControllers);
    // The signal is emitted on the MIDI thread, and because this object lives on another thread Qt
    // queues the call, so handleMidi runs on the GUI thread. A value of 0 reads as off: a note
    // with value 0 is a release.
    connect(this, &Shortcuts::midiEvent, this, [this](int type, int channel, int number, int value) {
        handleMidi({.type = type == 1 ? "ControlChange" : "Note",
                    .channel = channel,
                    .number = number,
                    .value = value,
                    .on = value > 0});
    });
}

Shortcuts::~Shortcuts() { closeMidi(); }

Shortcuts* Shortcuts::instance()
{
    static Shortcuts service;
    return &service;
}

void Shortcuts::init(Engine& engine)
{
    engine_ = &engine;
    QCoreApplication* app = QCoreApplication::instance();
    if (app) {
        app->installEventFilter(this);
        // Ports are closed while the application object still exists; the destructor calls
        // closeMidi again, so that method has to tolerate a second call.
        connect(app, &QCoreApplication::aboutToQuit, this, &Shortcuts::closeMidi);
    }
    connect(&engine, &Engine::acts, this, [this](const QString& event, int input, const QString& value) {
        activatorEvent(event.toStdString(), input, value.toStdString());
    });
    // A back end already given through setMidiBackend is kept, and RtMidi is not opened.
    if (!midi_) {
        std::string error;
        midi_ = openRtMidi(&error);
        // One line for the operator; the back ends' own reasons are debug lines.
        if (!midi_)
            logWarning(QStringLiteral("MIDI: no MIDI system, controllers are not read"));
    }
    rescanMidi();
    deviceCheck_.start();
    controllerPoll_.start();
}

// The previous back end is destroyed by the assignment, so ports opened from it are closed first,
// as the midiFake hook does with closeMidi.
void Shortcuts::setMidiBackend(std::unique_ptr<MidiBackend> backend) { midi_ = std::move(backend); }

void Shortcuts::setGamepadBackend(GamepadBackend* backend)
{
    // The pointer is borrowed: its owner keeps the back end alive for as long as the controllers
    // are polled.
    gamepads_ = backend;
    gamepadsGiven_ = true;
}

bool Shortcuts::controlSurfaceOn() const
{
    // False before init, and while a modal dialog is open, whatever the option says.
    return engine_ && engine_->store().settings.options.controlSurface && !QApplication::activeModalWidget();
}

bool Shortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (keyLearn_) {
        if (isModifierKey(key->key()))
            return false;  // the handler waits for a real key
        const std::string name = keyName(*key);
        if (name.empty())
            return false;
        // The handler is taken out and cleared before it is called, so it receives one key only
        // and may install a new handler from inside its own call. The explicit null is needed
        // because a moved-from std::function has no guaranteed state.
        KeyLearnHandler handler = std::move(keyLearn_);
        keyLearn_ = nullptr;
        handler(name, modifierNames(key->modifiers()));
        return true;
    }
    // An application-wide filter also sees events for objects that are not widgets; the cast gives
    // null for those and they pass through untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->window()->property("kvnShortcuts").toBool())
        return false;
    return handleKeyPress(key);
}

bool Shortcuts::handleKeyPress(QKeyEvent* event)
{
    // Holding a key down runs its shortcuts once, not at the keyboard's repeat rate.
    if (event->isAutoRepeat())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (isTextEntry(QApplication::focusWidget()))
        return false;
    const std::string name = keyName(*event);
    if (name.empty())
        return false;
    // The keypad flag tells where a key sits, not that a modifier is held, so it is removed before
    // the exact comparison of modifiers.
    return triggerKey(name, modifierNames(event->modifiers() & ~Qt::KeypadModifier));
}

bool Shortcuts::triggerKey(const std::string& key, const std::vector<std::string>& modifiers)
{
    if (!engine_)
        return false;
    const std::vector<std::string> wanted = normaliseKeys(modifiers);
    // Copies: a function that edits the list while it runs cannot disturb the walk.
    std::vector<Shortcut> matched;
    // A shortcut stored without modifiers fires only when none are held: one on "F5" ignores
    // Ctrl+F5.
    for (const Shortcut& shortcut : engine_->store().settings.shortcuts)
        if (shortcut.key == key && !shortcut.midi && !shortcut.disabled &&
            (shortcut.modifiers.empty() ? wanted.empty() : normaliseKeys(shortcut.modifiers) == wanted))
            matched.push_back(shortcut);
    if (matched.empty())
        return false;
    // The pressed key enters with depth_ 0 and its extra keys with 1; a level that enters with 5
    // runs nothing. A shortcut whose extra key is its own key therefore runs five times and stops.
    // The test follows the matching so that the result still says the key was matched.
    if (depth_ >= kMaxTriggerDepth)
        return true;
    ++depth_;
    for (const Shortcut& shortcut : matched) {
        run(shortcut, {});
        for (const std::string& extra : shortcut.extraKeys)
            if (!extra.empty() && isChainedKey(extra))
                triggerKey(extra, {});
    }
    --depth_;
    return true;
}

void Shortcuts::run(const Shortcut& shortcut, const std::string& valueOverride)
{
    if (shortcut.disabled || !engine_)
        return;
    // A held shortcut is logged but raises no toast, and its call is never built.
    if (shortcutHeld(engine_->store().state, shortcut)) {
        logInfo(QStringLiteral("Shortcut %1 held: %2 (%3)")
                    .arg(QString::fromStdString(shortcut.fn), QLatin1String(kHeldBecause), QLatin1String(kHowToAllow)));
        return;
    }
    // An empty override means "use the stored value", so a caller cannot blank the value this way.
    FunctionCall call =
        makeFunctionCall(shortcut.fn, shortcut.input, valueOverride.empty() ? shortcut.value : valueOverride);
    // The fraction is cut off, so 500.9 is sent as "500"; a duration of 0 leaves the parameter out
    // altogether.
    if (shortcut.duration != 0)
        call.params["Duration"] = std::to_string((long long)std::trunc(shortcut.duration));
    // The stored number is one higher than the one sent: 3 goes out as "2", while 0 and 1 send no
    // Mix.
    if (shortcut.mix > 1)
        call.params["Mix"] = std::to_string(shortcut.mix - 1);
    std::string error;
    if (engine_->tryExecute(call, storedActionCaller(CallOrigin::Shortcut, shortcut.storedBy), &error))
        return;
    const QString function = QString::fromStdString(shortcut.fn);
    const QString reason = QString::fromStdString(error);
    logWarning(QStringLiteral("Shortcut failed: %1 %2").arg(function, reason));
    const QString key = shortcut.key.empty() ? QStringLiteral("MIDI") : QString::fromStdString(shortcut.key);
    const QString text = QStringLiteral("Shortcut %1: %2 \u2014 %3").arg(key, function, reason);
    // Shown from the event loop, never inside the function's own call.
    QMetaObject::invokeMethod(this, [this, text] { showFailure(text); }, Qt::QueuedConnection);
}

void Shortcuts::showFailure(const QString& text)
{
    // With a toast shown at 10000 ms, a failure at 11000 is dropped and one at 11500 is shown.
    // Dropped failures do not move lastToastMs_, so a steady stream of them still shows a toast
    // now and then. The field starts at minus one gap, which lets the first failure through even
    // at time 0.
    const qint64 now = monotonicMs();
    if (now - lastToastMs_ < kToastGapMs)
        return;  // dropped, not delayed
    lastToastMs_ = now;
    requestToast(text, kToastMs);
}

// No lock is needed here, unlike below: this handler is set and used on the GUI thread alone.
void Shortcuts::setKeyLearnHandler(KeyLearnHandler handler) { keyLearn_ = std::move(handler); }

void Shortcuts::setLearnHandler(MidiLearnHandler handler)
{
    std::lock_guard lock(learnMutex_);
    midiLearn_ = std::move(handler);
}


}  // namespace kvn
