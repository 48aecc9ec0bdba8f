#pragma once
// The Settings window's "DeckLink" page: the driver's headline and every
// DeckLink device with its state and capabilities (a rescan asks the device
// thread and refills when the list is published), the device capabilities
// window, the output latency, the running outputs with their figures
// (every 500 ms), the render clock (genlock) with its state, and the SDI
// data section. GUI thread.
#include <QString>

class QComboBox;
class QLabel;
class QTableWidget;
class QWidget;

namespace kvn {

class Engine;
class Store;

namespace decklink {

// The widgets the page's refreshes write.
struct PageWidgets {
    QLabel* headline = nullptr;
    QTableWidget* devices = nullptr;
    QLabel* outputs = nullptr;
    QComboBox* renderClock = nullptr;
    QLabel* genlockState = nullptr;
};

QWidget* settingsPage(Engine& engine);
// The headline and the device table from the published list; with
// `refresh` a new enumeration is asked for (the page refills when it is published).
void fillDeviceTable(PageWidgets& page, bool refresh);
// The running outputs' line each, and the genlock state.
void refreshOutputStatus(PageWidgets& page, Engine& engine);
// The capabilities window of the chosen device (the first without a choice).
void openDeviceDetails(QTableWidget& devices);
// Stores the output latency every DeckLink output starts with.
void setOutputLatency(Store& store, const QString& latency);
// "Internal clock" and the inputs that can pace rendering, the current choice selected.
void fillGenlockChoices(QComboBox& box, Engine& engine);

}  // namespace decklink
}  // namespace kvn
