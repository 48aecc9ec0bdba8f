#include "devices/decklink/ui/decklink_page.h"

#include "app/sdi_ui_hooks.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/device_documents.h"
#include "devices/decklink/genlock.h"
#include "devices/decklink/playout_runner.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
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

#include <memory>

namespace kvn::decklink {

namespace {

constexpr int kPageRefreshMs = 500;
const QString kDash = QStringLiteral("\u2014");

const char* const kColumns[] = {"Device", "Card", "State", "Capture", "Playback", "Keying", "Audio", "Temperature",
                                "PCIe", "Reference"};
const char* const kLatencies[] = {"Lowest", "Low", "Normal"};

QLabel* helpLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#555;"));
    return label;
}

QHBoxLayout* row(QVBoxLayout* column)
{
    auto* r = new QHBoxLayout;
    r->setSpacing(8);
    column->addLayout(r);
    return r;
}

QString stateText(const DeviceInfo& device)
{
    const QString state = deviceState(device);
    if (state.isEmpty())
        return kDash;
    const QString usage = deviceUsage(device.key);
    if (usage.isEmpty() || state == QLatin1String("free"))
        return state;
    return state + QStringLiteral(" (") + usage + QStringLiteral(")");
}

QString portsText(bool can, std::int64_t connections, std::size_t modes)
{
    if (!can)
        return kDash;
    return QStringLiteral("%1 (%2 formats)").arg(connectionNames(connections).join(QStringLiteral(", "))).arg(modes);
}

QString keyingText(const DeviceInfo& device)
{
    if (device.internalKeying && device.externalKeying)
        return QStringLiteral("Internal + External");
    if (device.internalKeying)
        return QStringLiteral("Internal");
    return device.externalKeying ? QStringLiteral("External") : kDash;
}

// Temperature, PCIe and Reference from the device's status document.
QStringList statusTexts(const DeviceInfo& device)
{
    const nlohmann::json status = statusJson(device);
    QStringList texts{kDash, kDash, kDash};
    if (!status.is_object())
        return texts;
    if (const auto t = status.find("temperature"); t != status.end() && t->is_number())
        texts[0] = QStringLiteral("%1 \u00B0C").arg(static_cast<long long>(t->get<double>()));
    if (const auto p = status.find("pcie"); p != status.end() && p->is_string())
        texts[1] = QString::fromStdString(p->get<std::string>());
    if (const auto r = status.find("reference"); r != status.end() && r->is_object()) {
        const bool locked = r->value("locked", false);
        texts[2] = locked ? QStringLiteral("locked ") + QString::fromStdString(r->value("mode", std::string())) :
                            QStringLiteral("no signal");
    }
    return texts;
}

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
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setMaximumHeight(140);
    table->setToolTip(QStringLiteral("Double-click a device for everything the driver reports about it"));
    return table;
}

}  // namespace

void fillDeviceTable(PageWidgets& page, bool refresh)
{
    const std::vector<DeviceInfo> list = devices(refresh);
    page.headline->setText(headlineText(list));
    QTableWidget& table = *page.devices;
    table.setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        const DeviceInfo& device = list[std::size_t(r)];
        const QStringList status = statusTexts(device);
        const QString cells[] = {
            device.label.isEmpty() ? device.displayName : device.label,
            device.card.isEmpty() ? kDash : device.card,
            stateText(device),
            portsText(device.canCapture, device.inputConnections, device.inputModes.size()),
            portsText(device.canPlay, device.outputConnections, device.outputModes.size()),
            keyingText(device),
            QStringLiteral("%1 ch").arg(device.maxAudioChannels),
            status[0],
            status[1],
            status[2],
        };
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setData(Qt::UserRole, device.key);
            table.setItem(r, c, item);
        }
    }
    table.resizeColumnsToContents();
}

void refreshOutputStatus(PageWidgets& page, Engine& engine)
{
    const bool locked = engine.pacer().genlockLocked();
    QStringList lines;
    for (const int n : runningOutputs()) {
        const Runner& runner = *runningOutput(n);
        lines << QStringLiteral("<span style='color:#0A7A0A'>\u25CF External%1</span> %2 %3 \u2014 %4 frames, %5 dropped, "
                                "%6 late, \u2248%7 ms render\u2192card%8")
                     .arg(n == 0 ? QString() : QStringLiteral(" %1").arg(n + 1))
                     .arg(runner.deviceName().toHtmlEscaped(), runner.modeName().toHtmlEscaped())
                     .arg(runner.frames())
                     .arg(runner.dropped())
                     .arg(runner.late())
                     .arg(runner.renderToCardMs(), 0, 'f', 1)
                     .arg(locked ? QStringLiteral(" (genlocked)") : QString());
    }
    page.outputs->setText(lines.join(QStringLiteral("<br>")));
    page.genlockState->setText(genlockPageText(engine));
}

void openDeviceDetails(QTableWidget& devices)
{
    int row = devices.currentRow();
    if (row < 0) {
        if (devices.rowCount() == 0)
            return;
        row = 0;
    }
    if (const QTableWidgetItem* item = devices.item(row, 0))
        sdiui::showDeviceCapabilities(item->data(Qt::UserRole).toString());
}

void setOutputLatency(Store& store, const QString& latency)
{
    Json deckLink = settingsExt(store, "decklink");
    if (!deckLink.is_object())
        deckLink = Json::object();
    deckLink["latency"] = latency.toStdString();
    setSettingsExt(store, "decklink", deckLink);
}

void fillGenlockChoices(QComboBox& box, Engine& engine)
{
    const QSignalBlocker blocked(&box);
    box.clear();
    box.addItem(QStringLiteral("Internal clock"), QString());
    const QString current = QString::fromStdString(engine.pacer().genlockInput());
    int selected = 0;
    for (const InputState& input : engine.store().state.inputs) {
        if (!offeredForGenlock(GenlockOffer::RenderClock, input.type))
            continue;
        const QString key = QString::fromStdString(input.key);
        box.addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)), key);
        if (key == current)
            selected = box.count() - 1;
    }
    box.setCurrentIndex(selected);
}

QWidget* settingsPage(Engine& engine)
{
    auto* widget = new QWidget;
    widget->setProperty("light", true);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto page = std::make_shared<PageWidgets>();

    QHBoxLayout* top = row(layout);
    page->headline = new QLabel;
    page->headline->setObjectName(QStringLiteral("deckLinkHeadline"));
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
    const int stored = latency->findText(QString::fromStdString(outputLatency(settingsExt(engine.store(), "decklink"))));
    latency->setCurrentIndex(stored < 0 ? 0 : stored);
    latencyRow->addWidget(latency);
    latencyRow->addStretch();
    layout->addWidget(helpLabel(QStringLiteral(
        "Lowest: each frame goes to the card the moment it is rendered (~1 frame). Low: 2 frame playout buffer. "
        "Normal: 4 frames (smoothest when the render clock is not locked to the card).")));
    page->outputs = new QLabel;
    page->outputs->setObjectName(QStringLiteral("deckLinkOutputs"));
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
    clockRow->addWidget(page->genlockState, 1);
    layout->addWidget(helpLabel(QStringLiteral(
        "Internal clock: the mix renders at the master frame rate. Genlocked to a capture input: every frame is "
        "rendered the instant that input delivers its picture, removing up to one frame of wait between capture and "
        "output. Only used while the input runs at the master frame rate; use the input that carries the house "
        "reference.")));
    if (QWidget* sdi = sdiui::settingsSection())
        layout->addWidget(sdi);
    layout->addStretch();

    fillDeviceTable(*page, false);
    fillGenlockChoices(*page->renderClock, engine);
    refreshOutputStatus(*page, engine);
    auto* timer = new QTimer(widget);
    QObject::connect(timer, &QTimer::timeout, widget, [page, &engine] { refreshOutputStatus(*page, engine); });
    timer->start(kPageRefreshMs);

    // The GUI thread never waits for the device thread: a rescan asks, and
    // the table is filled again when a list has been published.
    QObject::connect(rescan, &QPushButton::clicked, widget, [page] { fillDeviceTable(*page, true); });
    devicesChanged(widget, [page] { fillDeviceTable(*page, false); });
    QObject::connect(detailsButton, &QPushButton::clicked, widget, [page] { openDeviceDetails(*page->devices); });
    QObject::connect(page->devices, &QTableWidget::cellDoubleClicked, widget,
                     [page](int row, int) {
                         page->devices->setCurrentCell(row, 0);
                         openDeviceDetails(*page->devices);
                     });
    QObject::connect(page->renderClock, &QComboBox::currentIndexChanged, widget, [page, &engine](int index) {
        setGenlock(engine, page->renderClock->itemData(index).toString().toStdString());
    });
    QObject::connect(latency, &QComboBox::activated, widget,
                     [latency, &engine](int index) { setOutputLatency(engine.store(), latency->itemText(index)); });
    return widget;
}

}  // namespace kvn::decklink
