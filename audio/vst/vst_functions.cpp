// The plug-in functions, one row each. Plug-ins are numbered from 1 in
// calls (Value); an index outside the owner's chain does nothing.
#include "audio/vst/vst_functions.h"

#include "audio/vst/call_values.h"
#include "audio/vst/editor_snapshot.h"
#include "audio/vst/owner_keys.h"
#include "audio/vst/plugin_manager.h"
#include "audio/vst/state_blob.h"
#include "audio/vst/vst_plugin.h"

#include "model/audio_processing.h"
#include "model/beside_gui.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QDir>
#include <QPointer>
#include <charconv>
#include <optional>

namespace kvn::vst {

namespace {

// What a handler gets to work with. It holds references only and lives for the one run in
// handleFunction, so work that finishes later must copy what it needs, as setState does.
struct Call {
    PluginManager& manager;
    Store& store;
    const FunctionCall& call;

    std::string owner() const { return ownerFromCall(store, call); }
    // The slot numbered by `number` (from 1) in the owner's chain.
    std::optional<PluginSlot> slotAt(const std::string& owner, const std::string& number) const
    {
        // "1" gives index 0 and "3" gives index 2; "0" gives -1 and is turned away below.
        const int index = toInt(number, 1) - 1;
        const std::vector<PluginSlot> chain = manager.chainOf(owner);
        if (index < 0 || index >= int(chain.size()))
            return std::nullopt;
        // Returns a copy, so the slot's id stays usable while the handler changes the chain it
        // came from.
        return chain[std::size_t(index)];
    }
};

// Parses a decimal number with a point, whatever the locale. std::from_chars accepts neither
// leading blanks nor a plus sign, so both are stripped first. Text after the number is ignored: "
// +0.5x" gives 0.5, while "abc", an empty text or a number out of range gives 0.
double decimalOrZero(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0.0;
}

void pluginShow(const Call& c)
{
    // Unlike the handlers that read Value, this one takes its owner straight from Target and
    // passes Index on without subtracting 1.
    c.manager.showEditorAt(c.call.param("Target"), toInt(c.call.param("Index"), 0));
}

void audioPluginShow(const Call& c) { c.manager.showEditorAt(c.owner(), toInt(c.call.value(), 1) - 1); }

void vstScan(const Call& c)
{
    std::string value = c.call.value();
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // of a non-ASCII byte can have. Lowering the text makes "Force" and "FORCE" count as "force".
    for (char& ch : value)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    c.manager.scan(value == "force");
}

void addPlugin(const Call& c)
{
    const std::string text = c.call.value();
    if (const std::optional<PluginSlot> slot = c.manager.addPlugin(c.owner(), text))
        logLine("added " + slot->name + " " + slot->id);
    else
        logLine("add failed: " + text);
}

void removePlugin(const Call& c)
{
    // Resolved once, so that the lookup and the removal are sure to use the same owner. The slot
    // is then named by its id, not by its position.
    const std::string owner = c.owner();
    if (const std::optional<PluginSlot> slot = c.slotAt(owner, c.call.value()))
        c.manager.removePlugin(owner, slot->id);
}

void hideEditor(const Call& c)
{
    const std::string owner = c.owner();
    if (const std::optional<PluginSlot> slot = c.slotAt(owner, c.call.value()))
        c.manager.hideEditor(owner, slot->id);
}

// Needs three pieces: the plug-in number, the parameter and its value. It reaches the running
// instance directly, so a slot without one is passed over silently.
void setParameter(const Call& c)
{
    const std::vector<std::string> pieces = splitValue(c.call.value(), 3);
    if (pieces.size() != 3)
        return;
    const std::string owner = c.owner();
    const std::optional<PluginSlot> slot = c.slotAt(owner, pieces[0]);
    if (!slot)
        return;
    if (const std::shared_ptr<VstPlugin> plugin = c.manager.findInstance(owner, slot->id))
        plugin->setParameter(std::uint32_t(toInt(pieces[1], 0)), decimalOrZero(pieces[2]));
}

// A text that is no state is refused and the slot keeps its own; a long
// one is read beside the GUI thread first.
void setState(const Call& c)
{
    const std::vector<std::string> pieces = splitValue(c.call.value(), 2);
    const int index = toInt(pieces[0], 1) - 1;
    // A missing second piece gives an empty state, which is not checked and clears the slot's
    // state.
    SharedText state(pieces.size() == 2 ? pieces[1] : std::string());
    // May run after this call has returned, so it captures copies: the owner is resolved now,
    // while the call still exists, and QPointer turns null if the store is destroyed meanwhile.
    const auto patch = [store = QPointer<Store>(&c.store), owner = c.owner(), index](const SharedText& text) {
        if (!store)
            return;
        store->patch(
            [&](ProductionState& show) {
                std::vector<PluginSlot>* chain = chainIn(show, owner, false);
                // The range is checked here, against the chain as it is when the patch runs, since
                // it may have become shorter since the call. This also stops the -1 that plug-in
                // number 0 gives.
                if (chain && index >= 0 && index < int(chain->size()))
                    (*chain)[std::size_t(index)].state = text;
            },
            true);
    };
    const auto checked = [patch](const SharedText& text, const std::string& fault) {
        if (fault.empty())
            patch(text);
        else
            logLine("set state failed: " + fault);
    };
    // Only sizes above kStateTextOnGui and up to kMostPluginStateText go on to the background
    // check; everything else is settled before this call returns.
    if (state.empty() || state.size() <= kStateTextOnGui || state.size() > kMostPluginStateText) {
        std::string fault;
        if (!state.empty())
            readStateText(state, &fault);
        checked(state, fault);
        return;
    }
    // The outer function only reads its own copy of the text and collects the fault. The store is
    // touched solely in the step it returns, which besideGui hands back to the GUI thread.
    besideGui([checked, state]() -> GuiStep {
        std::string fault;
        readStateText(state, &fault);
        return [checked, state, fault] { checked(state, fault); };
    });
}

void storeState(const Call& c)
{
    const std::string owner = c.owner();
    if (const std::optional<PluginSlot> slot = c.slotAt(owner, c.call.value()))
        c.manager.storeState(owner, slot->id);
}

void dump(const Call& c) { logLine(dumpJson(c.manager, c.store)); }

void snapshot(const Call& c)
{
    const std::vector<std::string> pieces = splitValue(c.call.value(), 2);
    if (pieces.size() != 2)
        return;
    const std::string owner = c.owner();
    const std::optional<PluginSlot> slot = c.slotAt(owner, pieces[0]);
    if (!slot)
        return;
    const std::shared_ptr<VstPlugin> plugin = c.manager.findInstance(owner, slot->id);
    // Needs an instance with an editor window; otherwise nothing is written and nothing is logged.
    if (QWidget* window = plugin ? plugin->editorWindow() : nullptr)
        logLine(snapshotEditor(*window, pieces[1]));
}

struct Row {
    const char* name;
    void (*run)(const Call&);
};

// The single list of functions: functionNames() and handleFunction() both read it, so a new row is
// enough to make a function both listed and callable.
constexpr Row kRows[] = {
    {"__PluginShow", pluginShow},   {"AudioPluginShow", audioPluginShow}, {"VstScan", vstScan},
    {"VstAddPlugin", addPlugin},    {"VstRemovePlugin", removePlugin},    {"VstHideEditor", hideEditor},
    {"VstSetParameter", setParameter}, {"VstSetState", setState},         {"VstStoreState", storeState},
    {"VstDump", dump},              {"VstSnapshotEditor", snapshot},
};

}  // namespace

// Tells ahead of the call which file VstSnapshotEditor would write. It must split the value as
// snapshot() does, or the file named here would differ from the one written. No name means no
// file.
std::vector<FileUse> editorSnapshotFiles(const FunctionCall& call)
{
    const std::vector<std::string> pieces = splitValue(call.value(), 2);
    if (pieces.size() != 2 || pieces[1].empty())
        return {};
    const QString folder = editorSnapshotFolder();
    // QDir joins a relative name to the folder, so "a.png" becomes the folder's path plus
    // "/a.png", and leaves an absolute name as it is.
    return {{.access = FileAccess::Write,
             .path = QDir(folder).absoluteFilePath(QString::fromStdString(pieces[1])).toStdString(),
             .ownFolder = folder.toStdString()}};
}

std::vector<std::string> functionNames()
{
    std::vector<std::string> names;
    for (const Row& row : kRows)
        names.emplace_back(row.name);
    return names;
}

// Runs the row whose name matches exactly, including case. True means only that the name is known:
// a handler that found no slot or too few pieces still counts as handled. False leaves the name to
// the caller.
bool handleFunction(PluginManager& manager, Store& store, const std::string& name, const FunctionCall& call)
{
    for (const Row& row : kRows)
        if (name == row.name) {
            row.run(Call{manager, store, call});
            return true;
        }
    return false;
}

}  // namespace kvn::vst
