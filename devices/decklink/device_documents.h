#pragma once
// A DeckLink device described for people and programs: the JSON
// description of everything the driver reports (profile attributes, live
// status, configuration, display modes) and the shorter JSON status (in use
// or free, temperature, bus link, reference, detected signal). The SDI data
// route "/device/<key>" serves the description; the DeckLink page shows the
// status. A record without a driver object, or a driver that does not
// respond, gives only the record's own fields.
//
// deviceJson and statusJson ask the driver: only the device thread calls
// them. Everyone else reads the copies it published (below), which never
// wait: the GUI thread, the SDI route, the capabilities window.
#include "devices/decklink/device_info.h"
#include "devices/decklink/document_copy.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QObject;

namespace kvn::decklink {

// How an item is read and shown: GetString, GetInt (through valueJson),
// GetFlag (a boolean), GetFloat (a number), GetBytes ("<n> bytes: <hex>").
enum class ItemKind { Text, Integer, Flag, Number, Bytes };

struct DocumentItem {
    std::uint32_t code;  // four letters, most significant byte first
    const char* label;
    ItemKind kind;
};

std::span<const DocumentItem> attributeItems();      // 58 rows
std::span<const DocumentItem> statusItems();         // 22 rows
std::span<const DocumentItem> configurationItems();  // 21 rows

// An integer item's value as people read it: names for connections, modes,
// codes and bit sets; the plain integer for the rest.
nlohmann::json valueJson(const DeviceInfo& device, std::uint32_t code, std::int64_t value);

// Device thread: they ask the driver.
nlohmann::json deviceJson(const DeviceInfo& device);
nlohmann::json statusJson(const DeviceInfo& device);
// Device thread: both documents of a device, as the registry publishes them.
DocumentCopy readDocuments(const DeviceInfo& device);

// --- The published copies; any thread, never waiting ---
// The device thread reads the documents of every listed device with each
// list and again when asked; readers that want a fresh copy ask, show the
// one they have, and read again on documentsChanged.

// Asks for a new read of every listed device (at most one every 250 ms);
// nothing before the first list, whose documents come with it.
void requestDocuments();
// The last copy of the device `key` names (findDevice's rules) and its
// age; none when it is not listed or was never read. The copy stays as
// read even once the driver stops answering.
std::optional<DocumentCopy> publishedDocuments(const QString& key);
// The documents to serve: the last copy (the status with "user" as of
// now), or only the record's own fields while none was read or while the
// driver does not respond.
nlohmann::json publishedDescription(const DeviceInfo& device);
nlohmann::json publishedStatus(const DeviceInfo& device);
// The in-use text of the last copy ("free", "in use: input, signal
// 1080p25" …); empty without one or while the driver does not respond.
QString publishedState(const QString& key);
// Calls `notice` queued on `context`'s thread after every read of the
// documents, for as long as `context` lives.
void documentsChanged(QObject* context, std::function<void()> notice);
// statusJson without "user" (what uses the device, which the GUI thread
// answers): the driver's side alone, for a thread other than the GUI's.
nlohmann::json driverStatusJson(const DeviceInfo& device);

}  // namespace kvn::decklink
