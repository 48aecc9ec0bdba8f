/*
 * Lists what a card's published description says in a two-column table. openDeviceCapabilities
 * finds the device and fills the table from the description at hand, then fills it again whenever
 * new documents are announced. capabilityRows turns the JSON into rows without touching widgets,
 * and addTableRow puts each into the table. Missing or mistyped JSON parts count as empty or
 * false, so an incomplete description still gives a list.
 */
#include "devices/sdi/ui/capabilities_window.h"
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_documents.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "model/json.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace kvn::sdiui {

namespace {


// Returns a reference into object, or to a static empty array when the key is missing or holds
// something else. Callers can loop over the result unchecked, as long as object lives.
const Json& member(const Json& object, const char* key)
{
    static const Json empty = Json::array();
    if (!object.is_object())
        return empty;
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// Only a real JSON true counts; a missing key, the number 1 or the text "true" gives false.
bool entryFlag(const Json& entry, const char* key)
{
    if (!entry.is_object())
        return false;
    const auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Strings are taken out directly because a JSON dump would put quotes around them.
QString valueText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("yes") : QStringLiteral("no");
    return QString::fromStdString(dumpJson(value));
}

void addTableRow(QTableWidget* table, const QString& name, const QString& value, bool bold)
{
    const int r = table->rowCount();
    table->insertRow(r);
    auto* first = new QTableWidgetItem(name);
    if (bold) {
        QFont font = first->font();
        font.setWeight(QFont::Bold);
        first->setFont(font);
    }
    table->setItem(r, 0, first);
    table->setItem(r, 1, new QTableWidgetItem(value));
}

std::vector<CapabilityRow> capabilityRows(const Json& d)
{
    std::vector<CapabilityRow> rows;
    const auto section = [&](const QString& title, const Json& items) {
        rows.push_back({title, {}, true});
        // Unsupported items are left out here and gathered by name at the end. The contains test
        // has to come before e["value"], as reading an absent key of a constant JSON object is
        // undefined in nlohmann::json. A supported item without a value shows as JSON null.
        for (const Json& e : items)
            if (entryFlag(e, "supported"))
                rows.push_back({jsonText(e, "name"), valueText(e.is_object() && e.contains("value") ? e["value"] : Json())});
    };
    section(QStringLiteral("Status (now)"), member(d, "status"));
    section(QStringLiteral("Capabilities"), member(d, "attributes"));
    QStringList capture, playback;
    // One mode can land in both lists, in capture by its "input" flag and in playback by its
    // "output" flag.
    for (const Json& mode : member(d, "modes")) {
        if (entryFlag(mode, "input"))
            capture << jsonText(mode, "name");
        if (entryFlag(mode, "output"))
            playback << jsonText(mode, "name");
    }
    rows.push_back({QStringLiteral("Formats"), {}, true});
    rows.push_back({QStringLiteral("Capture"), capture.join(QStringLiteral(", "))});
    rows.push_back({QStringLiteral("Playback"), playback.join(QStringLiteral(", "))});
    // Goes through both sections again for what they skipped. The heading appears only when
    // something is missing, while those above are there even with nothing below them.
    QStringList missing;
    for (const char* key : {"status", "attributes"})
        for (const Json& e : member(d, key))
            if (!entryFlag(e, "supported"))
                missing << jsonText(e, "name");
    if (!missing.isEmpty())
        rows.push_back({QStringLiteral("Not reported by this card"), missing.join(QStringLiteral(", "))});
    return rows;
}

void openDeviceCapabilities(const QString& deviceKey)
{
    const std::optional<decklink::DeviceInfo> device = decklink::findDevice(deviceKey);
    if (!device)
        return;
    // The copy the device thread last read; a fresh read is asked for and
    // replaces it when it lands (an output may have started since).
    const Json description = decklink::publishedDescription(*device);
    decklink::requestDocuments();
    auto* window = new Window(QStringLiteral("DeckLink: ") + device->label, 620, 640, MainWindow::instance(), true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* table = new QTableWidget(0, 2);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setWordWrap(true);
    const auto fill = [table](const Json& d) {
        // Clearing first makes a refill replace the rows instead of adding to them. The row
        // heights come last, since they depend on the wrapped text.
        table->setRowCount(0);
        for (const CapabilityRow& row : capabilityRows(d))
            addTableRow(table, row.name, row.value, row.bold);
        table->resizeRowsToContents();
    };
    fill(description);
    window->bodyLayout->addWidget(table, 1);
    // The device is looked up again by its key at each announcement, because it may have gone
    // since. In that case the table keeps its last contents.
    decklink::documentsChanged(window, [fill, key = deviceKey] {
        if (const std::optional<decklink::DeviceInfo> now = decklink::findDevice(key))
            fill(decklink::publishedDescription(*now));
    });
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    window->show();
}

}  // namespace kvn::sdiui
