/*
 * Captures one control from the keyboard, a game controller or MIDI in a modal window.
 * findControl() arms the handlers, runs the dialog and disarms them again. In between, the
 * handlers lead to takeKey() or takeMidi(), which turn the event into a FoundControl and pass it
 * to display(). That method keeps it in found_, where each later control replaces the one before,
 * and OK returns whatever is there last.
 */
#include "ui/controls/find_control.h"

#include "app/control_editors.h"
#include "app/key_names.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/control_names.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn {
namespace {

constexpr const char* kWaitingStyle =
    "background:#fff;color:#888;border:1px solid #7A7A7A;padding:4px 6px;font-size:12px;";
constexpr const char* kSeenStyle = "background:#fff;color:#000;border:1px solid #7A7A7A;padding:4px 6px;font-size:12px;";
constexpr const char* kNoteStyle =
    "QPushButton{background:#FFF2A8;color:#000;border:1px solid #E0C84A;padding:6px 8px;text-align:left;}";
// Button presses arrive as one string with the number after the colon; takeKey() splits it into a
// key and a button.
constexpr std::string_view kButtonPrefix = "JoystickButtonDown:";

// The leading decimal digits of `text` as a number; 0 when there are none.
int leadingNumber(std::string_view text)
{
    int out = 0;
    for (char c : text) {
        // Stops at the first other character, so "12x" gives 12. The size test comes before the
        // multiplication: the largest value let through is 100000000, which grows to 1000000009 at
        // most and fits a 32-bit int.
        if (c < '0' || c > '9' || out > 100000000)
            break;
        out = out * 10 + (c - '0');
    }
    return out;
}

}  // namespace

FindControlWindow::FindControlWindow(QWidget* parent, bool midiOnly)
    : Window(QStringLiteral("Find Control"), 440, 0, parent, false), midiOnly_(midiOnly)
{
    auto* prompt = new QLabel(midiOnly ? QStringLiteral("Press a button or move a control on the MIDI controller")
                                       : QStringLiteral("Press a button on the keyboard or controller"));
    prompt->setStyleSheet(QStringLiteral("font-size:13px;"));
    bodyLayout->addWidget(prompt);
    status = new QLabel(QStringLiteral("Waiting..."));
    status->setStyleSheet(QString::fromLatin1(kWaitingStyle));
    status->setFixedHeight(26);
    bodyLayout->addWidget(status);
    auto* note = new QPushButton(
        QStringLiteral("Note: If you would like to use a MIDI controller, click here to enable it first"));
    note->setStyleSheet(QString::fromLatin1(kNoteStyle));
    connect(note, &QPushButton::clicked, this, [] { openMidiDevices(); });
    bodyLayout->addWidget(note);
    okButton = addButton(QStringLiteral("OK"), true, false);
    // Stays disabled until display() has stored a control, so this button cannot accept the dialog
    // while found_ is empty.
    okButton->setEnabled(false);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, this, &QDialog::reject);
}

// Covers a window destroyed without findControl()'s own disarm(); after that call it just sets the
// empty handlers again.
FindControlWindow::~FindControlWindow() { disarm(); }

void FindControlWindow::armKeys()
{
    // The test sits here so that the arming again in takeKey() obeys it too.
    if (midiOnly_)
        return;
    Shortcuts::instance()->setKeyLearnHandler(
        [window = QPointer<FindControlWindow>(this)](const std::string& key, const std::vector<std::string>& modifiers) {
            if (window)
                window->takeKey(key, modifiers);
        });
}

void FindControlWindow::armMidi()
{
    // The service calls this handler on its own dispatch; the window takes
    // the message on a later turn of the GUI thread's loop.
    Shortcuts::instance()->setLearnHandler([window = QPointer<FindControlWindow>(this)](const MidiEventInfo& event) {
        // The call is posted to the application object because the window may be gone by then. The
        // event is captured by value, and the window pointer is tested when the call runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, event] {
                if (window)
                    window->takeMidi(event);
            },
            Qt::QueuedConnection);
    });
}

void FindControlWindow::disarm()
{
    Shortcuts::instance()->setKeyLearnHandler({});
    Shortcuts::instance()->setLearnHandler({});
}

void FindControlWindow::takeKey(const std::string& key, const std::vector<std::string>& modifiers)
{
    FoundControl control;
    control.key = key;
    control.modifiers = modifiers;
    control.text = QString::fromStdString(keysText(modifiers, keyDisplayName(key).toStdString(), " + "));
    // The size test demands at least one character after the prefix. "JoystickButtonDown:7"
    // becomes the key "JoystickButtonDown" with button 7, while pad directions keep the plain key
    // form.
    if (key.size() > kButtonPrefix.size() && key.rfind(kButtonPrefix, 0) == 0) {
        const int button = leadingNumber(std::string_view(key).substr(kButtonPrefix.size()));
        control.key = "JoystickButtonDown";
        control.button = button;
        control.text = QStringLiteral("Joystick Button %1").arg(button);
    }
    display(std::move(control));
    // The service took the handler out for a key press: arm again once this
    // press is done; the timer dies with the window.
    QTimer::singleShot(0, this, [this] { armKeys(); });
}

void FindControlWindow::takeMidi(const MidiEventInfo& event)
{
    // Whatever is not a "Note" gets the key "MIDIControlChange", while the trigger keeps the
    // event's own type.
    const bool note = event.type == "Note";
    FoundControl control;
    control.key = note ? "MIDINoteOn" : "MIDIControlChange";
    control.midi = MidiTrigger{event.channel, event.number, event.type};
    control.event = event;
    control.fromMidi = true;
    const QString value =
        event.type == "ControlChange" ? QStringLiteral(", value %1").arg(event.value) : QString();
    // The fourth marker is empty for notes: "MIDI Note 60 (Channel 1)", against "MIDI
    // ControlChange 7 (Channel 1, value 100)".
    control.text = QStringLiteral("MIDI %1 %2 (Channel %3%4)")
                       .arg(note ? QStringLiteral("Note") : QStringLiteral("ControlChange"))
                       .arg(event.number)
                       .arg(event.channel)
                       .arg(value);
    display(std::move(control));
    // No timer is needed as in takeKey(), since armMidi() already delivers the message on a later
    // turn of the loop.
    armMidi();
}

void FindControlWindow::display(FoundControl control)
{
    status->setText(control.text);
    status->setStyleSheet(QString::fromLatin1(kSeenStyle));
    okButton->setEnabled(true);
    // Must come last: the move empties `control`, and its text is read above.
    found_ = std::move(control);
}

std::optional<FoundControl> findControl(QWidget* parent, bool midiOnly)
{
    FindControlWindow window(parent, midiOnly);
    window.armKeys();
    window.armMidi();
    const int result = window.exec();
    window.disarm();
    // Cancelling drops the control even when one was shown.
    if (result != QDialog::Accepted)
        return std::nullopt;
    return window.found();
}

}  // namespace kvn
