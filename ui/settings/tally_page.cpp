// The Tally Lights page: the address of the web tally page phones and
// tablets open, the tally families that need no settings, and the Arduino
// pin map, edited in the window's copy like every other page.
#include "model/default_settings.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/web_addresses.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The values are the table's column indexes. Column 0 holds the tally number, which has no spin
// box.
enum class PinColumn { Preview = 1, Active = 2 };

}  // namespace

// Controls read and write edited_ directly, and refreshers bring them up to date after a change
// made elsewhere in the window.
QWidget* SettingsWindow::buildTally()
{
    const auto [page, layout] = pageFrame();
    // Taken once: the interfaces rarely change while the window is open.
    const QString host = localIpv4Addresses().front();

    addSection(layout, QStringLiteral("Web Tally Lights"));
    layout->addWidget(new QLabel(QStringLiteral(
        "Browse to the page below on any WiFi connected device to turn it into an instant Tally Light")));
    auto* addressLine = new QHBoxLayout;
    auto* address = new QLineEdit;
    address->setObjectName(QStringLiteral("tallyAddress"));
    address->setReadOnly(true);
    address->setFixedWidth(300);
    address->setStyleSheet(QStringLiteral("background:#F3F3F3;"));
    addressLine->addWidget(address);
    auto* open = new QPushButton(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("tallyOpen"));
    // The browser runs on this machine, so the loopback address serves here, while the line beside
    // it shows the address other devices need. The port is read at the click, not when the page is
    // built.
    connect(open, &QPushButton::clicked, open, [this] {
        QDesktopServices::openUrl(QUrl(tallyPageAddress(QStringLiteral("127.0.0.1"), edited_.web.port)));
    });
    addressLine->addWidget(open);
    addressLine->addStretch(1);
    layout->addLayout(addressLine);
    // Only the port can change between refreshes, so the address follows an edit of it on another
    // page.
    addRefresher([this, address, host] { address->setText(tallyPageAddress(host, edited_.web.port)); });

    addSection(layout, QStringLiteral("Tally Lights LLC / metaSETZ"));
    layout->addWidget(new QLabel(
        QStringLiteral("These tallys are automatically enabled when plugged in and are assigned to the Input number")));
    addSection(layout, QStringLiteral("Radio-Far Tally Lights"));
    QCheckBox* radioFar = chk(QStringLiteral("Enabled"), [](AppSettings& s) -> bool& { return s.tally.radioFar; });
    // Disabled directly rather than through an enable rule, so no refresh turns it on again. The
    // box still shows the field's value.
    radioFar->setEnabled(false);
    radioFar->setToolTip(QStringLiteral("Radio-Far does not publish the protocol of its transmitter, so Kavren cannot "
                                        "drive it. Use Web Tally, Arduino tally or a tally system that reads the TCP "
                                        "API (TALLY)."));
    layout->addWidget(radioFar);
    layout->addWidget(greyNote(QStringLiteral("Not supported: Radio-Far's transmitter protocol is not public. Web "
                                              "Tally, Arduino and TCP API (TALLY) tally systems work.")));

    addSection(layout, QStringLiteral("Arduino Tally Lights"));
    layout->addWidget(greyNote(QStringLiteral("Pick the COM port and the tally number of an input in Input Settings "
                                              "\u25B8 Tally Lights. Sketch: docs/arduino-tally/arduino-tally")));
    auto* table = new QTableWidget(0, 3);
    table->setObjectName(QStringLiteral("arduinoPins"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Tally Number"), QStringLiteral("Preview Pin"), QStringLiteral("Active Pin")});
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setFixedSize(320, 290);
    layout->addWidget(table);
    // Makes the spin box of one cell. Its handler keeps the row and column and looks the entry up
    // at each change; a reference into the vector would dangle once a reset button replaces the
    // list.
    const auto pinBox = [this, table](int row, PinColumn column) {
        auto* box = new QSpinBox;
        box->setRange(0, kArduinoPinCount - 1);
        connect(box, &QSpinBox::valueChanged, box, [this, row, column](int value) {
            std::vector<ArduinoTally>& pins = edited_.tally.arduino;
            // A box may outlive its entry for a moment, when the list has become shorter and the
            // table has not been refreshed yet.
            if (row >= int(pins.size()))
                return;
            (column == PinColumn::Preview ? pins[std::size_t(row)].preview : pins[std::size_t(row)].active) = value;
        });
        // The table takes ownership of the box and deletes the one it held in that cell before.
        table->setCellWidget(row, int(column), box);
    };
    addRefresher([this, table, pinBox] {
        const std::vector<ArduinoTally>& pins = edited_.tally.arduino;
        // Boxes are made anew only when the number of entries changes, which includes the first
        // fill. Otherwise they stay, so a refresh does not destroy the box the operator is working
        // in.
        if (table->rowCount() != int(pins.size())) {
            table->setRowCount(int(pins.size()));
            for (int row = 0; row < int(pins.size()); ++row) {
                pinBox(row, PinColumn::Preview);
                pinBox(row, PinColumn::Active);
            }
        }
        for (int row = 0; row < int(pins.size()); ++row) {
            const ArduinoTally& entry = pins[std::size_t(row)];
            auto* number = new QTableWidgetItem(QString::number(entry.tally));
            // Enabled alone leaves the number readable but neither selectable nor editable.
            number->setFlags(Qt::ItemIsEnabled);
            table->setItem(row, 0, number);
            for (const auto& [column, value] :
                 {std::pair{PinColumn::Preview, entry.preview}, std::pair{PinColumn::Active, entry.active}}) {
                // The cast holds because the rebuild above has put a spin box into both pin
                // columns of each row.
                auto* box = static_cast<QSpinBox*>(table->cellWidget(row, int(column)));
                // Keeps setValue from writing back through the handler. This matters for a value
                // outside the range, which the box clamps: -1 would show as 0, and the copy keeps
                // its -1.
                const QSignalBlocker block(box);
                box->setValue(value);
            }
        }
    });

    auto* buttons = new QHBoxLayout;
    // Adds a button that changes the whole pin list at once. The change stays in the window's
    // copy, and refreshAll then brings it into the table.
    const auto mapButton = [this, buttons](const QString& text, const char* name,
                                           std::function<void(std::vector<ArduinoTally>&)> change) {
        auto* button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, button, [this, change] {
            change(edited_.tally.arduino);
            refreshAll();
        });
        buttons->addWidget(button);
    };
    mapButton(QStringLiteral("Swap Preview Active"), "tallySwap", &swapPreviewActive);
    // Both resets assign a complete new list, so the number of entries may change too; the
    // refresher then rebuilds the rows.
    mapButton(QStringLiteral("Reset to Default"), "tallyDefault",
              [](std::vector<ArduinoTally>& pins) { pins = defaultArduinoTable(); });
    mapButton(QStringLiteral("Reset to Legacy Mode"), "tallyLegacy",
              [](std::vector<ArduinoTally>& pins) { pins = legacyArduinoTable(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
