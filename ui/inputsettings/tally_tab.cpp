// The Tally Lights tab: the serial port of the input's Arduino tally light
// and the tally number that picks its pins. The serial tally service reads
// the two fields; this tab only edits them.
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/inputsettings/serial_ports.h"
#include "ui/kit/settings_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kvn {

// Builds the page, lets both combos write through edit(), and registers one refresh that shows the
// stored fields. Neither choice is remembered here: the input is the only place that holds them.
QWidget* InputSettingsWindow::buildTally()
{
    // Null only until settingsPage, which takes the pointer by reference, sets it to the layout
    // that receives the groups.
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);

    auto* arduino = new QGroupBox(QStringLiteral("Arduino Tally Lights"), widget);
    auto* grid = new QGridLayout(arduino);
    auto* port = new QComboBox(arduino);
    // This word is both the caption and the marker for no port: the handler below turns it into an
    // empty field, and the refresh turns an empty field back into it.
    port->addItem(QStringLiteral("None"));
    // A port plugged in later does not join the list while this page exists.
    port->addItems(serialPortNames());  // the ports there when the page is built
    auto* number = new QComboBox(arduino);
    for (int n = 1; n <= 16; ++n)
        number->addItem(QString::number(n));
    auto* status = new QLabel(QStringLiteral("Disabled"), arduino);
    status->setStyleSheet(QStringLiteral("color:#0050E0;font-weight:700;"));
    grid->addWidget(new QLabel(QStringLiteral("COM Port"), arduino), 0, 0);
    grid->addWidget(port, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tally Number"), arduino), 1, 0);
    grid->addWidget(number, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Status"), arduino), 2, 0);
    grid->addWidget(status, 2, 1);
    grid->setColumnStretch(2, 1);
    page->addWidget(arduino);

    auto* other = new QGroupBox(QStringLiteral("Other Tally Lights"), widget);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(new QLabel(
        QStringLiteral("For information on other Tally Light options, see the Tally Lights tab in Settings."), other));
    page->addWidget(other);
    page->addStretch(1);

    // textActivated fires only on a choice by the user, so a selection made by the refresh is not
    // stored again.
    connect(port, &QComboBox::textActivated, this, [this](const QString& text) {
        edit([name = text.toStdString()](InputState& in) {
            // The field is emptied instead of storing the word, because the status goes by whether
            // a value is there: a stored "None" would show as Enabled.
            if (name == "None")
                in.comPort.reset();
            else
                in.comPort = name;
        });
    });
    // The entries are the numbers 1 to 16 written out, so the conversion cannot fail.
    connect(number, &QComboBox::textActivated, this,
            [this](const QString& text) { edit([n = text.toInt()](InputState& in) { in.tallyNumber = n; }); });

    onRefresh([=](const InputState& in) {
        setComboData(port, QString::fromStdString(in.comPort.value_or("None")));
        // A missing tally number shows as 1.
        setComboData(number, QString::number(in.tallyNumber.value_or(1)));
        // "Enabled" tells only that a port is chosen, not that a device answers on it.
        showText(status, in.comPort ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    });
    return widget;
}

}  // namespace kvn
