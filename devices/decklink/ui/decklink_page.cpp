/*
 * Builds the DeckLink settings page and keeps its texts current. settingsPage creates the widgets,
 * fills them once and then connects the handlers, which share one PageWidgets record. Three things
 * refresh the page afterwards: a 500 ms timer rewrites the output and genlock lines and asks for
 * new device documents, a newly published device list rebuilds the table, and arriving documents
 * rewrite just the four status columns. The device key stored in each table cell leads from a row
 * back to its device. User choices go straight to the settings store or to setGenlock.
 */
#include "devices/decklink/ui/decklink_page.h"

#include "app/sdi_ui_hooks.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_output.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/device_documents.h"
#include "devices/decklink/genlock.h"
#include "devices/decklink/playout_runner.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <optional>

namespace kvn::decklink {

namespace {

constexpr int kPageRefreshMs = 500;
// Stands for a capability the device lacks or a value its status does not report.
const QString kDash = QStringLiteral("\u2014");

// The order is shared by the cells array in fillDeviceTable and the numbers in StatusColumn: a
// column inserted before "State" shifts 2, 7, 8 and 9 as well.
const char* const kColumns[] = {"Device", "Card", "State", "Capture", "Playback", "Keying", "Audio", "Temperature",
                                "PCIe", "Reference"};
// These labels are also the stored values: setOutputLatency saves the chosen text and settingsPage
// looks it up again. After renaming one, a setting saved under the old name would no longer be
// found and the box would show the first entry.
const char* const kLatencies[] = {"Lowest", "Low", "Normal"};

QLabel* helpLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#555;"));
    return label;
}

// addLayout makes the column the owner of the new row, so callers only fill it and never delete
// it.
QHBoxLayout* row(QVBoxLayout* column)
{
    auto* r = new QHBoxLayout;
    r->setSpacing(8);
    column->addLayout(r);
    return r;
}

// The port names are joined first, then the format count is added: two names A and B with 12 modes
// read "A, B (12 formats)".
QString portsText(bool can, std::int64_t connections, std::size_t modes)
{
    if (!can)
        return kDash;
    return QStringLiteral("%1 (%2 formats)").arg(connectionNames(connections).join(QStringLiteral(", "))).arg(modes);
}

// Both kinds are tested first, as a device with both would otherwise be shown with internal keying
// alone.
QString keyingText(const DeviceInfo& device)
{
    if (device.internalKeying && device.externalKeying)
        return QStringLiteral("Internal + External");
    if (device.internalKeying)
        return QStringLiteral("Internal");
    return device.externalKeying ? QStringLiteral("External") : kDash;
}

// The table's columns that the status document fills.
enum StatusColumn { StateColumn = 2, TemperatureColumn = 7, PcieColumn = 8, ReferenceColumn = 9 };
// Entry i is the column for text i of statusTexts. showDeviceStatus pairs the two by index, so
// both orders must change together.
constexpr StatusColumn kStatusColumns[] = {StateColumn, TemperatureColumn, PcieColumn, ReferenceColumn};

// Adds who uses the device to its reported state, for example "busy" with usage "External 2" gives
// "busy (External 2)". A free device is shown without usage, and a missing or non-text state gives
// a dash.
QString stateText(const QString& key, const nlohmann::json& status)
{
    const auto found = status.find("state");
    const QString state = found != status.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                                      : QString();
    if (state.isEmpty())
        return kDash;
    const QString usage = deviceUsage(key);
    if (usage.isEmpty() || state == QLatin1String("free"))
        return state;
    return state + QStringLiteral(" (") + usage + QStringLiteral(")");
}

// State, Temperature, PCIe and Reference of `device`, in kStatusColumns'
// order, from the status the device thread last read (dashes while the
// driver does not respond).
std::array<QString, 4> statusTexts(const DeviceInfo& device)
{
    const nlohmann::json status = publishedStatus(device);
    std::array<QString, 4> texts{stateText(device.key, status), kDash, kDash, kDash};
    // The type is checked before the value is read, so a missing or non-numeric temperature keeps
    // its dash. The cast cuts the fraction off: 47.9 is shown as 47.
    if (const auto t = status.find("temperature"); t != status.end() && t->is_number())
        texts[1] = QStringLiteral("%1 \u00B0C").arg(static_cast<long long>(t->get<double>()));
    if (const auto p = status.find("pcie"); p != status.end() && p->is_string())
        texts[2] = QString::fromStdString(p->get<std::string>());
    // A dash means that no reference was reported at all; "no signal" means that one was reported
    // but is not locked, or does not say so.
    if (const auto r = status.find("reference"); r != status.end() && r->is_object()) {
        const bool locked = r->value("locked", false);
        texts[3] = locked ? QStringLiteral("locked ") + QString::fromStdString(r->value("mode", std::string())) :
                            QStringLiteral("no signal");
    }
    return texts;
}

// The cases are ordered: an unpublished list on a responding driver reads as a search in progress,
// then any driver status text takes the place of the version and device count. Texts from the
// driver are escaped because the headline is rich text.
QString headlineText(const std::vector<DeviceInfo>& devices)
{
    if (!devicesKnown() && driverResponsive())
        return QStringLiteral("<b>Looking for DeckLink devices\u2026</b>");
    const QString status = driverStatusText();
    if (!status.isEmpty())
        return QStringLiteral("<b>") + status.toHtmlEscaped() + QStringLiteral("</b>");
    return QStringLiteral("<b>Blackmagic Desktop Video %1</b> \u2014 %2 device%3. Inputs: Add Input \u25B8 Camera; outputs: "
                          "Settings \u25B8 External Output.")
        .arg(driverVersion().toHtmlEscaped())
        .arg(devices.size())
        .arg(devices.size() == 1 ? QString() : QStringLiteral("s"));
}

// Creates the table without rows; fillDeviceTable supplies them.
QTableWidget* deviceTable()
{
    auto* table = new QTableWidget(0, int(std::size(kColumns)));
    table->setObjectName(QStringLiteral("deckLinkDevices"));
    QStringList headers;
    for (const char* column : kColumns)
        headers << QString::fromUtf8(column);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setMaximumHeight(140);
    table->setToolTip(QStringLiteral("Double-click a device for everything the driver reports about it"));
    return table;
}

}  // namespace

// Rebuilds every cell from the list devices() returns at once. With `refresh` that may still be
// the earlier list, and the devicesChanged handler in settingsPage calls here again when the new
// one is out.
void fillDeviceTable(PageWidgets& page, bool refresh)
{
    const std::vector<DeviceInfo> list = devices(refresh);
    page.headline->setText(headlineText(list));
    QTableWidget& table = *page.devices;
    // Shrinking the count deletes the surplus rows with their items; the rows that stay get new
    // items below.
    table.setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        const DeviceInfo& device = list[std::size_t(r)];
        const std::array<QString, 4> status = statusTexts(device);
        // One text per entry of kColumns, in the same order; the four status texts go to columns
        // 2, 7, 8 and 9.
        const QString cells[] = {
            device.label.isEmpty() ? device.displayName : device.label,
            device.card.isEmpty() ? kDash : device.card,
            status[0],
            portsText(device.canCapture, device.inputConnections, device.inputModes.size()),
            portsText(device.canPlay, device.outputConnections, device.outputModes.size()),
            keyingText(device),
            QStringLiteral("%1 ch").arg(device.maxAudioChannels),
            status[1],
            status[2],
            status[3],
        };
        for (int c = 0; c < int(std::size(cells)); ++c) {
            // The table owns the item and deletes the one it replaces, so no item pointer may be
            // kept across a refill.
            auto* item = new QTableWidgetItem(cells[c]);
            // showDeviceStatus and openDeviceDetails read this key from column 0 to find the
            // device, so neither depends on the row number matching a list index.
            item->setData(Qt::UserRole, device.key);
            table.setItem(r, c, item);
        }
    }
    fitColumns(&table);
}

// Updates the status cells in place, leaving the items and the other columns alone. A row whose
// device is no longer found keeps its last texts until the table is refilled.
void showDeviceStatus(PageWidgets& page)
{
    QTableWidget& table = *page.devices;
    bool changed = false;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QTableWidgetItem* first = table.item(r, 0);
        if (!first)
            continue;
        const std::optional<DeviceInfo> device = findDevice(first->data(Qt::UserRole).toString());
        if (!device)
            continue;
        const std::array<QString, 4> texts = statusTexts(*device);
        // Only differing texts are written, and the columns are fitted again only if one was, so
        // an unchanged status causes no new layout.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (QTableWidgetItem* item = table.item(r, kStatusColumns[i]); item && item->text() != texts[i]) {
                item->setText(texts[i]);
                changed = true;
            }
    }
    if (changed)
        fitColumns(&table);
}

void refreshOutputStatus(PageWidgets& page, Engine& engine)
{
    // Read once for the whole page, so all the output lines carry the same genlock suffix.
    const bool locked = engine.pacer().genlockLocked();
    QStringList lines;
    for (const int n : runningOutputs()) {
        // The runner is used without a null test: each number from runningOutputs() must still
        // have its runner here. Output numbers start at 0, so 0 reads "External" and 1 reads
        // "External 2".
        const Runner& runner = *runningOutput(n);
        // The mark and the figures in the output's health colour.
        lines << QStringLiteral("<span style='color:%1'>\u25CF External%2</span> %3 %4 \u2014 <span style='color:%1'>%5 "
                                "frames, %6 repeated, %7 dropped, %8 late</span>%9%10")
                     .arg(QLatin1String(rendererHealthColour(playoutHealth(runner), true)))
                     .arg(n == 0 ? QString() : QStringLiteral(" %1").arg(n + 1))
                     .arg(runner.deviceName().toHtmlEscaped(), runner.modeName().toHtmlEscaped())
                     .arg(runner.frames())
                     .arg(runner.repeated())
                     .arg(runner.dropped())
                     .arg(runner.late())
                     .arg(renderToCardText(runner).toHtmlEscaped())
                     .arg(locked ? QStringLiteral(" (genlocked)") : QString());
    }
    // With no output running the list is empty and the label is cleared.
    page.outputs->setText(lines.join(QStringLiteral("<br>")));
    page.genlockState->setText(genlockPageText(engine));
}

void openDeviceDetails(QTableWidget& devices)
{
    int row = devices.currentRow();
    // currentRow is -1 while nothing is chosen; the first device then stands in, and an empty
    // table opens nothing.
    if (row < 0) {
        if (devices.rowCount() == 0)
            return;
        row = 0;
    }
    if (const QTableWidgetItem* item = devices.item(row, 0)) {
        requestDocuments();  // the window shows the copy it finds and the next one as it arrives
        sdiui::showDeviceCapabilities(item->data(Qt::UserRole).toString());
    }
}

void setOutputLatency(Store& store, const QString& latency)
{
    // The whole "decklink" value is read, one key changed and the whole written back, so its other
    // settings survive. A value that is not an object is replaced by an empty one first.
    Json deckLink = settingsExt(store, "decklink");
    if (!deckLink.is_object())
        deckLink = Json::object();
    deckLink["latency"] = latency.toStdString();
    setSettingsExt(store, "decklink", deckLink);
}

void fillGenlockChoices(QComboBox& box, Engine& engine)
{
    // Clearing and filling the box moves its current index. Unblocked, that would reach the
    // currentIndexChanged handler of settingsPage and switch the genlock during a mere refill.
    const QSignalBlocker blocked(&box);
    box.clear();
    box.addItem(QStringLiteral("Internal clock"), QString());
    const QString current = QString::fromStdString(engine.pacer().genlockInput());
    // Index 0 is the internal clock, and it stays selected if the pacer's input is not among those
    // offered. This affects only the display; the pacer is not changed.
    int selected = 0;
    for (const InputState& input : engine.store().state.inputs) {
        // Inputs left out here make box positions differ from input positions, which is why each
        // entry carries its input's key.
        if (!offeredForGenlock(GenlockOffer::RenderClock, input.type))
            continue;
        const QString key = QString::fromStdString(input.key);
        box.addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)), key);
        // The entry just added is the last one: if the second offered input is current, the box
        // holds 3 entries and index 2 is selected.
        if (key == current)
            selected = box.count() - 1;
    }
    box.setCurrentIndex(selected);
}

// The returned widget has no parent yet, so the caller takes it over. The handlers hold the engine
// by reference, so it must outlive the page.
QWidget* settingsPage(Engine& engine)
{
    auto* widget = new QWidget;
    widget->setProperty("light", true);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    // The lambdas below share this record by value of the pointer, which keeps it alive after this
    // function returns. The widgets it points to belong to the page, not to the record.
    auto page = std::make_shared<PageWidgets>();

    QHBoxLayout* top = row(layout);
    page->headline = new QLabel;
    page->headline->setObjectName(QStringLiteral("deckLinkHeadline"));
    page->headline->setTextFormat(Qt::RichText);  // the driver's texts escaped
    page->headline->setWordWrap(true);
    top->addWidget(page->headline, 1);
    auto* rescan = new QPushButton(QStringLiteral("Rescan Devices"));
    top->addWidget(rescan);

    layout->addWidget(sectionHeader(QStringLiteral("Devices")));
    page->devices = deviceTable();
    layout->addWidget(page->devices);
    QHBoxLayout* details = row(layout);
    auto* detailsButton = new QPushButton(QStringLiteral("Device Details\u2026"));
    details->addWidget(detailsButton);
    details->addStretch();
    layout->addWidget(helpLabel(QStringLiteral(
        "Capture: Add Input \u25B8 Camera (the DeckLink devices are listed with the cameras). Output: Settings \u25B8 "
        "External Output \u25B8 External Renderer \u25B8 Device \u2014 started and stopped with the External button "
        "(External = Output 1, External 2\u20134 = Output 2\u20134).")));

    layout->addWidget(sectionHeader(QStringLiteral("Output Latency")));
    QHBoxLayout* latencyRow = row(layout);
    auto* latency = new QComboBox;
    latency->setObjectName(QStringLiteral("deckLinkLatency"));
    for (const char* name : kLatencies)
        latency->addItem(QString::fromUtf8(name));
    latency->setFixedWidth(120);
    // findText gives -1 for a name not in the box, and the first entry is then shown; "Normal"
    // gives index 2.
    const int stored = latency->findText(QString::fromStdString(outputLatency(settingsExt(engine.store(), "decklink"))));
    latency->setCurrentIndex(stored < 0 ? 0 : stored);
    latencyRow->addWidget(latency);
    latencyRow->addStretch();
    layout->addWidget(helpLabel(QStringLiteral(
        "Lowest: each frame goes to the card the moment it is rendered (~1 frame). Low: 2 frame playout buffer. "
        "Normal: 4 frames (smoothest when the render clock is not locked to the card).")));
    page->outputs = new QLabel;
    page->outputs->setObjectName(QStringLiteral("deckLinkOutputs"));
    page->outputs->setTextFormat(Qt::RichText);  // the devices' and modes' names escaped
    page->outputs->setWordWrap(true);
    layout->addWidget(page->outputs);

    layout->addWidget(sectionHeader(QStringLiteral("Genlock")));
    QHBoxLayout* clockRow = row(layout);
    clockRow->addWidget(new QLabel(QStringLiteral("Render clock")));
    page->renderClock = new QComboBox;
    page->renderClock->setObjectName(QStringLiteral("deckLinkRenderClock"));
    page->renderClock->setMinimumWidth(260);
    clockRow->addWidget(page->renderClock);
    page->genlockState = new QLabel;
    page->genlockState->setObjectName(QStringLiteral("deckLinkGenlockState"));
    page->genlockState->setTextFormat(Qt::RichText);  // the input's name escaped
    clockRow->addWidget(page->genlockState, 1);
    layout->addWidget(helpLabel(QStringLiteral(
        "Internal clock: the mix renders at the master frame rate. Genlocked to a capture input: every frame is "
        "rendered the instant that input delivers its picture, removing up to one frame of wait between capture and "
        "output. Only used while the input runs at the master frame rate; use the input that carries the house "
        "reference.")));
    if (QWidget* sdi = sdiui::settingsSection())
        layout->addWidget(sdi);
    layout->addStretch();

    // The first fill uses the list already published and asks for no enumeration. The documents
    // are requested right after it, so the first status need not wait for the timer.
    fillDeviceTable(*page, false);
    requestDocuments();
    fillGenlockChoices(*page->renderClock, engine);
    refreshOutputStatus(*page, engine);
    // As a child of the page the timer is deleted with it, which ends the refreshes.
    auto* timer = new QTimer(widget);
    QObject::connect(timer, &QTimer::timeout, widget, [page, &engine] {
        refreshOutputStatus(*page, engine);
        requestDocuments();
    });
    timer->start(kPageRefreshMs);

    // The GUI thread never waits for the device thread: a rescan asks, and
    // the table is filled again when a list has been published; the
    // devices' status is asked for every 500 ms and shown as it is read.
    QObject::connect(rescan, &QPushButton::clicked, widget, [page] { fillDeviceTable(*page, true); });
    // Passes false, since asking for another enumeration on each published list would keep the two
    // triggering each other.
    devicesChanged(widget, [page] { fillDeviceTable(*page, false); });
    documentsChanged(widget, [page] { showDeviceStatus(*page); });
    QObject::connect(detailsButton, &QPushButton::clicked, widget, [page] { openDeviceDetails(*page->devices); });
    QObject::connect(page->devices, &QTableWidget::cellDoubleClicked, widget,
                     [page](int row, int) {
                         // openDeviceDetails goes by the current row, so the row that was
                         // double-clicked is made current first.
                         page->devices->setCurrentCell(row, 0);
                         openDeviceDetails(*page->devices);
                     });
    // This signal also fires when code changes the index, unlike `activated` on the latency box,
    // which fires only when the user picks an entry.
    QObject::connect(page->renderClock, &QComboBox::currentIndexChanged, widget, [page, &engine](int index) {
        setGenlock(engine, page->renderClock->itemData(index).toString().toStdString());
    });
    QObject::connect(latency, &QComboBox::activated, widget,
                     [latency, &engine](int index) { setOutputLatency(engine.store(), latency->itemText(index)); });
    return widget;
}

}  // namespace kvn::decklink
