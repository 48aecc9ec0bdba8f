/*
 * Shows the MIDI devices the Shortcuts service reports, and passes a control found by findControl
 * to a caller in the form the settings use. The window keeps no device list of its own: the
 * service's devicesChanged signal leads to fill, which reads both name lists again. Both dialogs
 * open over dialogParent.
 */
#include "ui/controls/midi_devices.h"

#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/find_control.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {
namespace {

// One column: a bold title above a list of fixed height.
QListWidget* addColumn(QHBoxLayout* row, const QString& title)
{
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(title);
    label->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(label);
    auto* list = new QListWidget;
    list->setFixedHeight(110);
    column->addWidget(list);
    row->addLayout(column);
    return list;
}

}  // namespace

// fill runs last, since it needs both lists and the notice to exist. Rescan only asks the service;
// the lists follow when devicesChanged arrives.
MidiDevicesWindow::MidiDevicesWindow(QWidget* parent, Shortcuts& service)
    : Window(QStringLiteral("MIDI Devices"), 460, 0, parent, false), service_(service)
{
    bodyLayout->addWidget(
        new QLabel(QStringLiteral("MIDI devices are enabled automatically when connected. Connected devices:")));
    auto* row = new QHBoxLayout;
    inputs = addColumn(row, QStringLiteral("Inputs"));
    outputs = addColumn(row, QStringLiteral("Outputs"));
    bodyLayout->addLayout(row);
    none = new QLabel(QStringLiteral("No MIDI devices detected."));
    none->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    bodyLayout->addWidget(none);
    connect(addButton(QStringLiteral("Rescan"), false, true), &QPushButton::clicked, this,
            [this] { service_.rescanMidi(); });
    connect(addButton(QStringLiteral("Close"), true, false), &QPushButton::clicked, this, &QDialog::accept);
    connect(&service_, &Shortcuts::devicesChanged, this, &MidiDevicesWindow::fill);
    fill();
}

void MidiDevicesWindow::fill()
{
    // Cleared first, because addItems appends and a second signal would otherwise list each device
    // twice.
    inputs->clear();
    outputs->clear();
    inputs->addItems(service_.midiInputNames());
    outputs->addItems(service_.midiOutputNames());
    none->setVisible(inputs->count() == 0 && outputs->count() == 0);
}

QWidget* dialogParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return MainWindow::instance();
}

void showMidiDevices()
{
    // The Shortcuts instance must exist by now, as it is dereferenced here.
    MidiDevicesWindow window(dialogParent(), *Shortcuts::instance());
    window.exec();
}

LearnedControl learnedControl(const FoundControl& found)
{
    LearnedControl out;
    // Only one half is filled: a MIDI control leaves key and modifiers at their defaults, a key
    // leaves the MIDI fields so.
    if (found.fromMidi) {
        out.midiType = found.event.type;
        out.midiChannel = found.event.channel;
        out.midiNumber = found.event.number;
        return out;
    }
    out.key = found.key;
    out.modifiers = found.modifiers;
    return out;
}

// The callback runs before this returns, after findControl has delivered its result; an empty
// callback is allowed and simply not called.
void learnControl(bool activator, std::function<void(const LearnedControl&)> callback)
{
    const std::function<void(const LearnedControl&)> once = std::move(callback);
    if (const std::optional<FoundControl> found = findControl(dialogParent(), activator); found && once)
        once(learnedControl(*found));
}

}  // namespace kvn
