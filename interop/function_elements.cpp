/*
 * Turns shortcut and input trigger elements into records and writes records back into elements.
 * The read functions build a record from child texts; the put functions edit an element in place,
 * so children they do not name stay. An input is referred to by key and by number: one table
 * resolves numbers to keys when reading, the other gives the number for a key when writing.
 * putShortcuts works on the whole list, pairing records with existing elements by ID and then by
 * identity, and makes new elements with functionElement.
 */
#include "interop/function_elements.h"

#include "app/key_names.h"
#include "interop/conversions.h"
#include "interop/element_setters.h"
#include "interop/matrix_position.h"
#include "model/control_settings.h"
#include "model/input_records.h"
#include "model/stored_by.h"
#include "model/uuid.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvn::vmixio {

namespace {

QString elementText(const std::string& s) { return QString::fromStdString(s); }
std::string stdText(const QString& t) { return t.toStdString(); }

// A whole number, saturated to int; 0 for a text that is none.
int elementWhole(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    return int(std::clamp<qlonglong>(v, INT_MIN, INT_MAX));
}

// A number the records can hold: NaN and overflow give the fallback.
double numberOf(const QString& text, double fallback) {
    const double v = parseNumber(text, fallback);
    return std::isfinite(v) ? v : fallback;
}

// A missing child reads as false.
bool flagOf(const XNode& e, const char* name) { return parseBool(e.childText(QString::fromLatin1(name)), false); }

// The vendor's Mix k is our mix k + 1; its 0 and our 0 and 1 are the main mix.
int mixFromVmix(const QString& text) {
    const int m = elementWhole(text);
    // "1" gives 2 and "0" or a negative number gives 0. INT_MAX is passed as it is because adding
    // 1 would overflow.
    return m <= 0 ? 0 : (m == INT_MAX ? INT_MAX : m + 1);
}
// The reverse of mixFromVmix: 3 gives "2", while 0 and 1 both give "0".
QString mixToVmix(int mix) { return QString::number(mix < 2 ? 0 : mix - 1); }

void setFlag(XNode& e, const char* name, bool value) {
    // Compares the text and not its meaning, so another spelling of the same flag is rewritten.
    setChildTextIfChanged(e, QString::fromLatin1(name), lowerBoolText(value));
}

struct Child {
    const char* name;
    // Null for ID, Value and Input, which functionElement builds by name instead of from a text.
    const char* text;
};
// The children of a new element, in order; Input gets its two of its own.
constexpr Child kChildren[] = {
    {"DisplayType", "Default"}, {"ID", nullptr}, {"GetInputByNumber", "false"}, {"Disabled", "false"},
    {"ControllerHidden", "false"}, {"TelestratorVisible", "false"}, {"Value", nullptr}, {"SelectedIndex", "-1"},
    {"ExpandedKey", "None"}, {"Key", "None"}, {"Function", ""}, {"Duration", "500"}, {"Input", nullptr},
    {"Mix", "0"}, {"ReplayChannel", "Current"}, {"MIDIChannel", "0"}, {"MIDINote", "0"}, {"MIDIValue", "0"},
    {"MIDIValueEnabled", "false"}, {"MIDIValueType", "Default"}, {"JSIndex", "0"}, {"JSButton", "0"},
    {"JSPressureEnabled", "false"}, {"TriggerTime", "0"}, {"Delay", "0"}, {"Trigger", "OnTransitionIn"},
};

// Who from past this user stored the call, in an element of our own that
// the vendor's readers pass over: {"way": "TCP", "peer": …} as our files
// keep it.
const QString kStoredByElement = QStringLiteral("KavrenStoredBy");

}  // namespace

StoredBy readStoredByElement(const XNode& e) {
    const XNode* mark = e.findChild(kStoredByElement);
    // No element means no recorded storer, which differs from an element that is there but cannot
    // be read.
    if (!mark) return std::nullopt;
    // An element that says nothing is a mark that does not read.
    const StoredBy storer = storedByFromText(mark->text.toStdString());
    return storer ? storer : StoredBy(Caller{.origin = CallOrigin::OthersFile});
}

void putStoredByElement(XNode& e, const StoredBy& storer) {
    if (!storer) {
        // The element has to go altogether: an empty one left behind would read back as a call
        // stored by OthersFile.
        std::erase_if(e.children, [](const XNode& c) { return c.name == kStoredByElement; });
        return;
    }
    setChildTextIfChanged(e, kStoredByElement, QString::fromStdString(storedByText(storer)));
}

XNode functionElement(const QString& name) {
    const bool trigger = name == u"InputTrigger";
    XNode e;
    e.name = name;
    e.selfClosing = false;
    for (const Child& c : kChildren) {
        const QString child = QString::fromLatin1(c.name);
        // These two children belong to triggers only; a shortcut element is made without them.
        if (!trigger && (child == u"TriggerTime" || child == u"Trigger")) continue;
        if (child == u"ID") {
            // Every new element gets an ID of its own. putShortcut replaces it when the record has
            // one, whereas putTrigger leaves it.
            e.children.push_back(textElement(child, elementText(makeUuid())));
        } else if (child == u"Value") {
            XNode v;
            v.name = child;
            e.children.push_back(v);
        } else if (child == u"Input") {
            // The nil key with number 0 stands for no input until putInputReference fills in both.
            XNode input = textElement(child, {});
            input.children.push_back(textElement(QStringLiteral("Key"), QString::fromLatin1(kNilKey)));
            input.children.push_back(textElement(QStringLiteral("Number"), QStringLiteral("0")));
            e.children.push_back(input);
        } else {
            e.children.push_back(textElement(child, QString::fromLatin1(c.text)));
        }
    }
    return e;
}

std::string inputReference(const XNode& element, const InputKeyTable* table) {
    const XNode* input = element.findChild(QStringLiteral("Input"));
    if (!input) return {};
    const QString key = input->childText(QStringLiteral("Key"));
    const bool nil = key.isEmpty() || key == QLatin1String(kNilKey);
    // The number decides when there is no usable key or when the element asks for it by flag;
    // otherwise the key does. Without a table the number is ignored.
    if (table && (nil || flagOf(element, "GetInputByNumber"))) {
        const auto it = table->find(input->childText(QStringLiteral("Number")));
        if (it != table->end()) return it->second;
    }
    // Also reached when the table does not know the number, so a by-number element with a real key
    // still resolves to that key.
    return nil ? std::string() : stdText(key);
}

void putInputReference(XNode& element, const std::string& key, const InputNumberTable& table) {
    XNode& input = element.ensureChild(QStringLiteral("Input"));
    const QString keyText = key.empty() ? QString::fromLatin1(kNilKey) : elementText(key);
    // The fallback is a text that no key equals, so a missing Key child counts as different and
    // gets created. Number below works the same way.
    if (input.childText(QStringLiteral("Key"), QStringLiteral("\x01")) != keyText) input.setChildText(QStringLiteral("Key"), keyText);
    const auto it = table.find(key);
    // Key and number are written together so that they name the same input. A key that the table
    // lacks, the empty one for instance, gets 0.
    const QString number = QString::number(it == table.end() ? 0 : it->second);
    if (input.childText(QStringLiteral("Number"), QStringLiteral("\x01")) != number) input.setChildText(QStringLiteral("Number"), number);
}

// Accepts both "S, Shift, Control" and "Ctrl+Shift+S". Both outputs are cleared first, so a text
// without names leaves them empty. If several names are not modifiers, the last one becomes the
// key.
void parseKeyText(const QString& text, std::string& key, std::vector<std::string>& modifiers) {
    key.clear();
    modifiers.clear();
    QStringList names;
    // A plus sign can be the separator or the key itself. With ", " in the text the comma
    // separates, so "+, Shift" keeps "+" as its key; "Ctrl+S" has no comma and is split at the
    // plus.
    if (text.contains(u'+'))
        names = text.contains(QStringLiteral(", ")) ? text.split(u',') : text.split(u'+');
    else
        names = text.split(u',');
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty() || name == u"None") continue;
        if (name == u"Control" || name == u"Ctrl")
            modifiers.push_back("Ctrl");
        else if (name == u"Shift")
            modifiers.push_back("Shift");
        else if (name == u"Alt")
            modifiers.push_back("Alt");
        else
            key = stdText(name);
    }
}

Shortcut readShortcut(const XNode& e, const InputKeyTable* table) {
    Shortcut out;
    out.id = stdText(e.childText(QStringLiteral("ID")));
    // An element without an ID gets a different one at each read, so such records can be matched
    // only by shortcutIdentity, which leaves the ID out.
    if (out.id.empty()) out.id = makeUuid();
    out.fn = stdText(e.childText(QStringLiteral("Function")));
    out.value = stdText(e.childText(QStringLiteral("Value")));
    out.duration = numberOf(e.childText(QStringLiteral("Duration")), 0);
    out.input = inputReference(e, table);
    out.assignToInputNumber = flagOf(e, "GetInputByNumber");
    out.showInWeb = !flagOf(e, "ControllerHidden");
    out.disabled = flagOf(e, "Disabled");
    out.mix = mixFromVmix(e.childText(QStringLiteral("Mix")));
    const QString display = e.childText(QStringLiteral("DisplayType"));
    out.display = display.isEmpty() ? "Default" : stdText(display);
    QString keyText = e.childText(QStringLiteral("Key"));
    // ExpandedKey counts only when Key names nothing.
    if (keyText.isEmpty() || keyText == u"None") keyText = e.childText(QStringLiteral("ExpandedKey"));
    parseKeyText(keyText, out.key, out.modifiers);
    const int note = elementWhole(e.childText(QStringLiteral("MIDINote")));
    const int channel = elementWhole(e.childText(QStringLiteral("MIDIChannel")));
    // Any one sign of MIDI is enough: a key that begins with "MIDI", or a note or channel of at
    // least 1. Note 0 on channel 0 is therefore MIDI only if the key says so.
    if ((out.key.size() >= 4 && out.key.starts_with("MIDI")) || note >= 1 || channel >= 1) {
        MidiTrigger midi;
        // Channels count from 0 there; clamping first keeps + 1 from overflowing.
        midi.channel = std::clamp(channel, 0, 15) + 1;
        midi.note = note;
        // Has to come before the type is chosen, since the type is derived from the key. A note
        // number without a key becomes "MIDINoteOn" and so type "Note".
        if (out.key.empty()) out.key = "MIDINoteOn";
        midi.type = out.key == "MIDIControlChange" ? "ControlChange" : "Note";
        out.midi = midi;
    }
    if (const XNode* title = e.findChild(QStringLiteral("Title"))) out.title = stdText(title->text);
    // An empty colour is skipped because colourFromVmix would turn it into white.
    if (const XNode* colour = e.findChild(QStringLiteral("Colour")); colour && !colour->text.isEmpty())
        out.colour = stdText(colourFromVmix(colour->text));
    out.storedBy = readStoredByElement(e);
    return out;
}

void putShortcut(XNode& e, const Shortcut& sc, const InputNumberTable& table) {
    // A record without an ID leaves the element's own ID in place.
    if (!sc.id.empty() && e.childText(QStringLiteral("ID"), QStringLiteral("\x01")) != elementText(sc.id)) e.setChildText(QStringLiteral("ID"), elementText(sc.id));
    setChildTextIfChanged(e, QStringLiteral("DisplayType"), sc.display.empty() ? QStringLiteral("Default") : elementText(sc.display));
    setFlag(e, "GetInputByNumber", sc.assignToInputNumber);
    setFlag(e, "ControllerHidden", !sc.showInWeb);
    setFlag(e, "Disabled", sc.disabled);
    setChildTextIfChanged(e, QStringLiteral("Value"), elementText(sc.value));

    const auto has = [&](const char* m) { return std::find(sc.modifiers.begin(), sc.modifiers.end(), m) != sc.modifiers.end(); };
    QString keyText = sc.key.empty() ? QStringLiteral("None") : elementText(sc.key);
    // A MIDI key is written without modifiers, and the comparison below ignores them for the same
    // reason.
    if (!sc.midi) {
        if (has("Shift")) keyText += QStringLiteral(", Shift");
        // Meta has no name of its own here and is written as Control.
        if (has("Ctrl") || has("Meta")) keyText += QStringLiteral(", Control");
        if (has("Alt")) keyText += QStringLiteral(", Alt");
    }
    std::string storedKey;
    std::vector<std::string> stored;
    parseKeyText(e.childText(QStringLiteral("Key")), storedKey, stored);
    // Keys are compared by meaning, so a stored "Ctrl+S" stays as it is when the record holds S
    // with Ctrl. Only the Key child is looked at: a key that was read from ExpandedKey differs
    // from it and is written to Key.
    const bool sameKey = storedKey == sc.key && (sc.midi || normaliseKeys(stored) == normaliseKeys(sc.modifiers));
    if (!sameKey) e.setChildText(QStringLiteral("Key"), keyText);

    setChildTextIfChanged(e, QStringLiteral("Function"), elementText(sc.fn));
    setChildNumberIfChanged(e, QStringLiteral("Duration"), sc.duration);
    putInputReference(e, sc.input, table);
    // A missing Mix already reads as the main mix, so the child is created only for mix 2 and
    // above. An existing one is always brought up to date.
    if (sc.mix >= 2 || e.findChild(QStringLiteral("Mix"))) setChildTextIfChanged(e, QStringLiteral("Mix"), mixToVmix(sc.mix));
    if (sc.midi) {
        // Undoes the + 1 of readShortcut: channel 16 is written as 15, and 1 or less as 0.
        setChildTextIfChanged(e, QStringLiteral("MIDIChannel"), QString::number(sc.midi->channel >= 2 ? sc.midi->channel - 1 : 0));
        setChildTextIfChanged(e, QStringLiteral("MIDINote"), QString::number(sc.midi->note));
    }
    putStoredByElement(e, sc.storedBy);
}

// A text that is equal for two shortcuts that do the same. ID, title, colour and the local flag
// are left out, so a change in these alone does not count as a difference in putShortcuts.
std::string shortcutIdentity(const Shortcut& sc) {
    std::vector<std::string> modifiers = sc.modifiers;
    // Sorted on a copy, so the order in which modifiers were stored makes no difference.
    std::sort(modifiers.begin(), modifiers.end());
    Json identity = Json::array({sc.key, modifiers, sc.fn, sc.input, sc.value, sc.duration, sc.assignToInputNumber,
                                 sc.showInWeb, sc.display, sc.midi ? Json(*sc.midi) : Json(nullptr), sc.disabled,
                                 sc.mix < 2 ? 0 : sc.mix});
    // Appended only when there is a storer, so it sets a marked shortcut apart from an otherwise
    // equal one.
    if (sc.storedBy) identity.push_back(*sc.storedBy);
    return identity.dump();
}

InputTrigger readTrigger(const XNode& e) {
    InputTrigger out;
    out.trigger = stdText(e.childText(QStringLiteral("Trigger")));
    out.function = stdText(e.childText(QStringLiteral("Function")));
    // No table is passed, so a trigger's input is resolved by key alone and a nil key gives an
    // empty input.
    out.input = inputReference(e, nullptr);
    out.duration = numberOf(e.childText(QStringLiteral("Duration")), 0);
    out.delay = numberOf(e.childText(QStringLiteral("Delay")), 0);
    out.value = stdText(e.childText(QStringLiteral("Value")));
    out.mix = mixFromVmix(e.childText(QStringLiteral("Mix")));
    out.enabled = !flagOf(e, "Disabled");
    out.storedBy = readStoredByElement(e);
    return out;
}

void putTrigger(XNode& e, const InputTrigger& t, const InputNumberTable& table) {
    setChildTextIfChanged(e, QStringLiteral("Disabled"), lowerBoolText(!t.enabled));
    setChildTextIfChanged(e, QStringLiteral("Value"), elementText(t.value));
    setChildTextIfChanged(e, QStringLiteral("Function"), elementText(t.function));
    setChildNumberIfChanged(e, QStringLiteral("Duration"), t.duration);
    // "Self" is no input key. It is written as the nil key with number 0, which readTrigger gives
    // back as an empty input.
    putInputReference(e, t.input == "Self" ? std::string() : t.input, table);
    setChildTextIfChanged(e, QStringLiteral("Mix"), mixToVmix(t.mix));
    setChildNumberIfChanged(e, QStringLiteral("Delay"), t.delay);
    setChildTextIfChanged(e, QStringLiteral("Trigger"), elementText(t.trigger));
    putStoredByElement(e, t.storedBy);
}

// Uses the record's whole JSON form, so unlike shortcutIdentity it normalises nothing.
std::string triggerIdentity(const InputTrigger& trigger) { return Json(trigger).dump(); }

// Rebuilds the element's list in the order of the records and returns true, or returns false and
// leaves the element untouched when the list already matches. The reader table should be the one
// the records were read with: otherwise inputs given by number resolve differently and equal
// shortcuts look changed.
bool putShortcuts(XNode& element, const std::vector<Shortcut>& shortcuts, const InputNumberTable& writer,
                  const InputKeyTable* reader) {
    // Each element is taken at most once, so it moves into the new list.
    std::vector<XNode*> existing;
    std::vector<std::string> identities;
    for (XNode& c : element.children)
        if (c.name == u"Shortcut") {
            // These pointers lead into element.children, which must not grow or shrink until the
            // new list replaces it at the end.
            existing.push_back(&c);
            identities.push_back(shortcutIdentity(readShortcut(c, reader)));
        }
    if (existing.size() == shortcuts.size()) {
        bool same = true;
        // Compared position by position, so the same shortcuts in another order count as a change.
        for (size_t i = 0; same && i < shortcuts.size(); ++i) same = identities[i] == shortcutIdentity(shortcuts[i]);
        if (same) return false;
    }
    // Unused elements by ID and by identity, in document order.
    std::map<QString, std::vector<size_t>> byId;
    std::map<std::string, std::vector<size_t>> byIdentity;
    for (size_t i = 0; i < existing.size(); ++i) {
        // IDs and identities may repeat, so each maps to a list of positions and duplicates are
        // handed out one after the other.
        byId[existing[i]->childText(QStringLiteral("ID"))].push_back(i);
        byIdentity[identities[i]].push_back(i);
    }
    std::vector<bool> used(existing.size(), false);
    const auto firstUnused = [&used](auto& index, const auto& key) -> int {
        const auto it = index.find(key);
        if (it == index.end()) return -1;
        for (size_t i : it->second)
            if (!used[i]) return int(i);
        return -1;
    };
    const auto pair = [&](const Shortcut& sc) {
        // The ID comes first, so an edited shortcut finds its old element again. Identity then
        // catches records whose ID is empty or not in the file.
        const int byKey = sc.id.empty() ? -1 : firstUnused(byId, elementText(sc.id));
        return byKey >= 0 ? byKey : firstUnused(byIdentity, shortcutIdentity(sc));
    };
    std::vector<XNode> next;
    for (const Shortcut& sc : shortcuts) {
        const int i = pair(sc);
        // Taking over the old element keeps the children that putShortcut does not write. After
        // the move its slot is hollow, which is why it is marked as used and never looked at
        // again.
        XNode e = i >= 0 ? std::move(*existing[size_t(i)]) : functionElement(QStringLiteral("Shortcut"));
        if (i >= 0) used[size_t(i)] = true;
        putShortcut(e, sc, writer);
        next.push_back(std::move(e));
    }
    // The vendor's disabled shortcuts stay although we hold no record of them.
    for (size_t i = 0; i < existing.size(); ++i)
        if (!used[i] && flagOf(*existing[i], "Disabled")) next.push_back(std::move(*existing[i]));
    // Safe to replace only now, as the loops above still read through the pointers into the old
    // list.
    element.children = std::move(next);
    element.selfClosing = element.children.empty();
    return true;
}

// Appends to the list without clearing it, so several elements can be read into one list, each
// with its own local flag.
void readShortcuts(const XNode& element, std::vector<Shortcut>& list, const InputKeyTable* table, bool local) {
    for (const XNode& c : element.children) {
        if (c.name != u"Shortcut") continue;
        Shortcut sc = readShortcut(c, table);
        sc.local = local;
        list.push_back(std::move(sc));
    }
}

}  // namespace kvn::vmixio
