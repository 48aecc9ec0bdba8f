#pragma once
// The vendor's "Shortcut" and "InputTrigger" elements: one layout for a
// function call (function, value, duration, an input reference, controller
// fields), read into our Shortcut and InputTrigger records and written back
// changing only what differs, with who from past this user stored the call
// (model/stored_by.h) in an element of our own, so that a vendor file
// written for such a caller and read again keeps it (the vendor's Script
// elements keep it the same way, interop/shortcut_files.h). The identity texts
// pair existing elements with our records. Plain values, any thread.
#include "interop/xml_tree.h"
#include "model/stored_by.h"

#include <map>
#include <string>
#include <vector>

namespace kvn {
struct Shortcut;
struct InputTrigger;
}  // namespace kvn

namespace kvn::vmixio {

// The input reference's Key when it names no input.
inline constexpr const char* kNilKey = "00000000-0000-0000-0000-000000000000";

// Reading: the vendor's input number text to our input key.
using InputKeyTable = std::map<QString, std::string>;
// Writing: our input key to the input's number.
using InputNumberTable = std::map<std::string, int>;

// The child KavrenStoredBy of a stored action's element: its storer from
// elsewhere as our files keep it, {"way": "TCP", "peer": …}; none without
// the child, another account's for one that does not read. Put: set, or
// removed for none.
StoredBy readStoredByElement(const XNode& element);
void putStoredByElement(XNode& element, const StoredBy& storer);

// A new element of that name ("Shortcut": 24 children, "InputTrigger": 26).
XNode functionElement(const QString& name);

// Our input key the element refers to, possibly empty; the number decides
// when the key is nil or GetInputByNumber is set and the table has it.
std::string inputReference(const XNode& element, const InputKeyTable* table);
void putInputReference(XNode& element, const std::string& key, const InputNumberTable& table);

// "F1, Shift, Control" and "Ctrl+Shift+F5" into a key and modifiers
// ("Ctrl", "Shift", "Alt"); "None" is no key.
void parseKeyText(const QString& text, std::string& key, std::vector<std::string>& modifiers);

Shortcut readShortcut(const XNode& element, const InputKeyTable* table);
void putShortcut(XNode& element, const Shortcut& shortcut, const InputNumberTable& table);
// Compact JSON of what makes two shortcuts the same (not id, title, colour).
std::string shortcutIdentity(const Shortcut& shortcut);

InputTrigger readTrigger(const XNode& element);
void putTrigger(XNode& element, const InputTrigger& trigger, const InputNumberTable& table);
// The whole record as JSON: equal texts, equal triggers.
std::string triggerIdentity(const InputTrigger& trigger);

// The element's Shortcut children for `shortcuts`, in order: left alone
// when they already stand for them; otherwise each written into the element
// it pairs with (same ID, else same identity) or a new one, followed by the
// unpaired disabled ones. Other children go. False: left as it was.
bool putShortcuts(XNode& element, const std::vector<Shortcut>& shortcuts, const InputNumberTable& writer,
                  const InputKeyTable* reader);
// Appends one record per Shortcut child, `local` set to the flag.
void readShortcuts(const XNode& element, std::vector<Shortcut>& list, const InputKeyTable* table, bool local);

}  // namespace kvn::vmixio
