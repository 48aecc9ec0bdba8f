#pragma once
// A DeckLink device described for people and programs: the JSON
// description of everything the driver reports (profile attributes, live
// status, configuration, display modes) and the shorter JSON status (in use
// or free, temperature, bus link, reference, detected signal). The SDI data
// route "/device/<key>" serves the description; the DeckLink page shows the
// status. A record without a driver object, or a driver that does not
// respond, gives only the record's own fields.
#include "devices/decklink/device_info.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>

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

nlohmann::json deviceJson(const DeviceInfo& device);
nlohmann::json statusJson(const DeviceInfo& device);
// statusJson without "user" (what uses the device, which the GUI thread
// answers): the driver's side alone, for a thread other than the GUI's.
nlohmann::json driverStatusJson(const DeviceInfo& device);

}  // namespace kvn::decklink
