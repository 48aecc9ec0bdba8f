#pragma once
// Plug-ins held because the program ended while they ran: kept in
// "vst3-held.json" in the data folder until the user lets them run again, so
// a plug-in that crashes the program cannot make every start crash. A held
// plug-in is not loaded; its slot stays in the show as it was. A hold names
// the slot that ran and its class: every slot of that class is held.
// GUI thread; the file is written beside it.
#include <QString>
#include <string>
#include <vector>

namespace kvn::vst {

struct CrashNote;

struct PluginHold {
    std::string owner;
    std::string slotId;
    std::string uid;   // the class id as loaded (upper case)
    std::string name;

    bool operator==(const PluginHold&) const = default;
};

class PluginHolds {
public:
    // Reads the holds kept at `path` (a missing or broken file holds
    // nothing); changes are written there from then on.
    void open(const QString& path);
    // Holds these plug-ins too (each once).
    void add(const std::vector<CrashNote>& notes);
    // Lets every held plug-in run again.
    void releaseAll();

    // The hold of the slot of `owner`: on the slot itself, or on its class;
    // null when it is not held.
    const PluginHold* holds(const std::string& owner, const std::string& slotId, const std::string& uid) const;
    const std::vector<PluginHold>& all() const { return holds_; }

private:
    void save() const;

    QString path_;
    std::vector<PluginHold> holds_;
};

// The holds of a file's text; none for text that holds none.
std::vector<PluginHold> readHolds(const QByteArray& text);
QByteArray holdsText(const std::vector<PluginHold>& holds);

}  // namespace kvn::vst
