#pragma once
// Everything the DeckLink driver reports of one card, as a two-column list
// to read and copy: its live status, its attributes, the formats it
// captures and plays, and the items it does not report. Each call opens a
// window of its own. It shows the documents the DeckLink device thread
// publishes (decklink/device_documents.h) and asks the driver nothing
// itself. GUI thread.
#include "model/json.h"

#include <QString>

class QTableWidget;

namespace kvn::sdiui {

// By the device's key (or "name:<display name>"); nothing opens when no
// device has it. The DeckLink settings page calls it through
// kvn::sdiui::showDeviceCapabilities (app/sdi_ui_hooks.h).
void openDeviceCapabilities(const QString& deviceKey);
void addTableRow(QTableWidget* table, const QString& name, const QString& value, bool bold);
// A text as it is, a boolean "yes" or "no", anything else as compact JSON.
QString valueText(const Json& value);
// The rows the window shows for a device description: {name, value, bold}.
struct CapabilityRow {
    QString name;
    QString value;
    bool bold = false;
};
std::vector<CapabilityRow> capabilityRows(const Json& description);

}  // namespace kvn::sdiui
