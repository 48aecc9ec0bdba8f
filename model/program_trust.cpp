/*
 * Finds the parts of a show that can start programs, open local pages, read private files, load
 * plug-ins or act by themselves, and holds them until they are released. On a show's JSON,
 * programsDigest hashes those parts, makerMark seals the hash and madeHere recomputes and compares
 * it. On a loaded ProductionState, holdPrograms sets flags, heldPrograms counts from them and
 * releasePrograms clears them. Separately, the settings keep a list of fingerprints of trusted
 * files. The digest, the holding and vouchesFor must cover the same kinds of item: one missing
 * from the digest would let madeHere accept a show that holds nothing else.
 */
#include "model/program_trust.h"

#include "model/bounded_file.h"
#include "model/chosen_folders.h"
#include "model/control_settings.h"
#include "model/input_address.h"
#include "model/input_kinds.h"
#include "model/input_source_fields.h"
#include "model/json.h"
#include "model/media_path.h"
#include "model/production_state.h"
#include "model/stored_actions.h"
#include "model/settings_ext.h"
#include "platform/seal.h"

#include <QCryptographicHash>
#include <QFile>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cctype>

namespace kvn {

namespace {

constexpr const char* kTrustKey = "presetTrust";

// Null for a missing key and for a value that is no object, so lookups can be chained on malformed
// JSON without throwing. The pointer goes into `object` and lives no longer than it.
const Json* memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string textOf(const Json* value) { return value && value->is_string() ? value->get<std::string>() : std::string(); }

const InputKind& kindOf(const Json& input) { return inputKind(textOf(memberOf(input, "type"))); }

bool startsProgram(const InputState& input) { return inputKind(input.type).startsProgram; }

// The files and addresses an input reads: what every field of its source
// names (model/input_source_fields.h), its list's items and its title's
// pictures.
std::vector<std::string> filesRead(const InputState& input)
{
    std::vector<std::string> files = sourceReads(input.source);
    if (input.list)
        for (const ListItem& item : input.list->items)
            files.push_back(item.path);
    // Only fields of type "Image" name a file; the other values are plain text and must not be
    // judged as paths.
    if (input.gt)
        for (const TitleField& field : input.gt->fields)
            if (field.type == "Image")
                files.push_back(titlePicturePath(input, field.value));
    return files;
}

// Those of them in a private folder.
std::vector<std::string> privateFiles(const InputState& input)
{
    std::vector<std::string> found;
    // The list is a temporary that lives until the loop ends, so its strings can be moved out
    // instead of copied.
    for (std::string& file : filesRead(input))
        if (namesPrivateFile(file))
            found.push_back(std::move(file));
    return found;
}

// Whether the input itself (its kind's program, its page or a private file) waits for the user.
bool holdsItself(const InputState& input)
{
    return startsProgram(input) || opensLocalPage(input) || readsPrivateFile(input);
}

// The private files of an input of a show's JSON, its relative paths taken
// from `folder`; an input the show could not hold reads nothing.
std::vector<std::string> privateFiles(const Json& inputJson, const QString& folder)
{
    InputState input;
    try {
        // Reading through the show's own record gives the same fields as a loaded input, so both
        // overloads judge the same paths.
        from_json(inputJson, input);
    } catch (const std::exception&) {
        return {};
    }
    // With an empty folder, relative paths are judged as they are written.
    if (!folder.isEmpty())
        anchorInputPaths(input, folder);
    return privateFiles(input);
}

// The address a Browser input of a show's JSON loads, as its loader takes
// it (model/input_source_fields.h); empty for another kind or none.
std::string pageAddress(const InputKind& kind, const Json* source)
{
    if (kind.role != InputRole::WebPage || !source)
        return {};
    InputSource read;
    from_json(*source, read);
    return inputAddress(read).value_or(std::string());
}

bool nonEmptyArray(const Json* value) { return value && value->is_array() && !value->empty(); }

std::string fingerprintOf(const Json& entry) { return textOf(memberOf(entry, "sha256")); }

// The plug-in slots of a chain's JSON as [path, uid] entries of `into`.
void addSlots(const Json* chain, Json& into)
{
    if (!chain || !chain->is_array())
        return;
    // Each entry is ["plugin", path, uid]. A missing or non-text member becomes an empty string,
    // so even a malformed slot leaves its trace in the digest.
    for (const Json& slot : *chain)
        into.push_back(Json::array({"plugin", textOf(memberOf(slot, "path")), textOf(memberOf(slot, "uid"))}));
}

// Every slot of the inputs' chains and of the master's and buses'.
template <class Show, class Visit> void forEachSlot(Show& show, Visit visit)
{
    // `Show` is deduced with or without const, so one walk serves the callers that change slots
    // and those that only count them.
    for (auto& input : show.inputs)
        for (auto& slot : input.audio.plugins)
            visit(slot);
    for (auto& [owner, fx] : show.audio.fx)
        for (auto& slot : fx.plugins)
            visit(slot);
}

std::size_t arraySize(const Json* value) { return value && value->is_array() ? value->size() : 0; }

std::size_t schedulerEvents(const ProductionState& show)
{
    // Counts the entries of ext.scheduler.events; a missing member or one of the wrong type gives
    // 0.
    const Json* scheduler = memberOf(show.ext.object(), "scheduler");
    return scheduler ? arraySize(memberOf(*scheduler, "events")) : 0;
}

std::size_t localActivators(const ProductionState& show) { return arraySize(memberOf(show.ext.object(), "localActivators")); }

std::size_t localShortcuts(const ProductionState& show) { return arraySize(memberOf(show.ext.object(), "localShortcuts")); }

// `n` of a kind, its singular or plural text.
void addCount(std::vector<std::string>& parts, int n, const char* one, const char* many)
{
    if (n > 0)
        parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
}

}  // namespace

std::string heldBecauseSentence()
{
    std::string sentence = std::string(kHeldBecause) + ".";
    // The added full stop guarantees a first character. The cast is needed because toupper is
    // undefined for negative char values.
    sentence[0] = char(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

// Joins the counts that are above zero: one program, two triggers and three events give "1 input
// that starts a program, 2 triggers and 3 Scheduler events". With nothing held the text is empty.
std::string HeldItems::text() const
{
    std::vector<std::string> parts;
    addCount(parts, programs, "input that starts a program", "inputs that start programs");
    addCount(parts, pages, "Browser input showing a page from a file", "Browser inputs showing pages from files");
    addCount(parts, files, "input reading a file in a hidden or private folder",
             "inputs reading files in hidden or private folders");
    addCount(parts, plugins, "VST3 plug-in from outside your VST folders", "VST3 plug-ins from outside your VST folders");
    addCount(parts, triggers, "trigger", "triggers");
    addCount(parts, events, "Scheduler event", "Scheduler events");
    addCount(parts, activators, "MIDI activator", "MIDI activators");
    addCount(parts, shortcuts, "shortcut of its own", "shortcuts of its own");
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

bool isLocalPageAddress(std::string_view address)
{
    // An address the reader refuses counts as local too, so it is held rather than let through.
    const InputAddress read = readInputAddress(address);
    return read.refused() || read.isFilePage();
}

bool opensLocalPage(const InputState& input)
{
    const std::optional<std::string> address = inputAddress(input.source);
    return inputKind(input.type).role == InputRole::WebPage && address && isLocalPageAddress(*address);
}

bool readsPrivateFile(const InputState& input) { return !privateFiles(input).empty(); }

// Gathers the entries into one array in a fixed order and hashes its text; empty when the show has
// none of them. Changing an entry's shape or the order here changes the hash, and marks already
// saved stop matching. What is left out, such as a bus volume, can change without voiding a mark.
std::string programsDigest(const Json& show, const QString& folder)
{
    const Json* inputs = memberOf(show, "inputs");
    Json held = Json::array();
    if (inputs && inputs->is_array())
        for (const Json& input : *inputs) {
            // Entries that are no objects have no type to look up, and at() below would throw on
            // them.
            if (!input.is_object())
                continue;
            const InputKind& kind = kindOf(input);
            const Json* source = memberOf(input, "source");
            // Written as it always was, so that older marks of shows with
            // only Custom inputs still match.
            if (kind.startsProgram)
                held.push_back({input.at("type"), source ? *source : Json()});
            // Not an else: one input can add several entries, for example its page, its private
            // files, its plug-ins and its triggers.
            if (const std::string page = pageAddress(kind, source); !page.empty() && isLocalPageAddress(page))
                held.push_back(Json::array({"page", page}));
            if (const std::vector<std::string> files = privateFiles(input, folder); !files.empty())
                held.push_back(Json::array({"files", files}));
            if (const Json* audio = memberOf(input, "audio"))
                addSlots(memberOf(*audio, "plugins"), held);
            if (const Json* triggers = memberOf(input, "triggers"); nonEmptyArray(triggers))
                held.push_back(Json::array({"triggers", *triggers}));
        }
    // The chains of the master and the buses; their keys are not hashed, only the slots in the
    // order the object yields them.
    if (const Json* audio = memberOf(show, "audio"))
        if (const Json* fx = memberOf(*audio, "fx"); fx && fx->is_object())
            for (const auto& [owner, chain] : fx->items())
                addSlots(memberOf(chain, "plugins"), held);
    if (const Json* ext = memberOf(show, "ext")) {
        if (const Json* scheduler = memberOf(*ext, "scheduler"))
            if (const Json* events = memberOf(*scheduler, "events"); nonEmptyArray(events))
                held.push_back(Json::array({"scheduler", *events}));
        if (const Json* activators = memberOf(*ext, "localActivators"); nonEmptyArray(activators))
            held.push_back(Json::array({"activators", *activators}));
        if (const Json* shortcuts = memberOf(*ext, "localShortcuts"); nonEmptyArray(shortcuts))
            held.push_back(Json::array({"shortcuts", *shortcuts}));
    }
    // The empty result tells the callers that there is nothing to vouch for; hashing an empty
    // array would give an ordinary digest instead.
    if (held.empty())
        return {};
    const std::string text = dumpJson(held);
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// No mark is made for a show without such parts, which madeHere accepts without one.
std::optional<std::string> makerMark(const Json& show)
{
    const std::string digest = programsDigest(show, {});
    if (digest.empty())
        return std::nullopt;
    return sealText(digest);
}

bool madeHere(const Json& show, const Json* mark, const QString& folder)
{
    const std::string digest = programsDigest(show, folder);
    if (digest.empty())
        return true;
    // Only text in sealed form counts as a mark; a plain digest written into the file is turned
    // down here.
    if (!mark || !mark->is_string() || !isSealedText(mark->get_ref<const std::string&>()))
        return false;
    bool failed = false;
    const std::string opened = unsealText(mark->get_ref<const std::string&>(), &failed);
    // Both tests are needed: the seal must open, and the show must still be the one it was made
    // for. Editing one trigger after saving gives another digest, and the answer is false.
    return !failed && opened == digest;
}

HeldItems holdPrograms(ProductionState& show)
{
    for (InputState& input : show.inputs) {
        if (holdsItself(input))
            input.programHeld = true;
        // Triggers are held apart from the input itself, so a harmless kind of input can have only
        // its triggers waiting.
        if (!input.triggers.empty())
            input.triggersHeld = true;
    }
    // Every slot is held whatever its path; releaseScannedSlots can then free those its caller
    // accepts.
    forEachSlot(show, [](PluginSlot& slot) { slot.held = true; });
    // These three flags are assigned, not only raised: without events the Scheduler ends up not
    // held, even if it was before.
    show.schedulerHeld = schedulerEvents(show) > 0;
    show.activatorsHeld = localActivators(show) > 0;
    show.shortcutsHeld = localShortcuts(show) > 0;
    return heldPrograms(show);
}

HeldItems releasePrograms(ProductionState& show)
{
    // Counted before the flags are cleared, since the count is taken from them and would be zero
    // afterwards.
    const HeldItems released = heldPrograms(show);
    for (InputState& input : show.inputs) {
        input.programHeld = false;
        input.triggersHeld = false;
    }
    forEachSlot(show, [](PluginSlot& slot) { slot.held = false; });
    show.schedulerHeld = false;
    show.activatorsHeld = false;
    show.shortcutsHeld = false;
    return released;
}

HeldItems heldPrograms(const ProductionState& show)
{
    HeldItems held;
    for (const InputState& input : show.inputs) {
        // By kind: a held page stays a page whatever its address became.
        if (input.programHeld) {
            const InputKind& kind = inputKind(input.type);
            // An input counts once, and the order decides where: a page first, then a program, and
            // a private file only for the remaining kinds.
            ++(kind.role == InputRole::WebPage ? held.pages : kind.startsProgram ? held.programs : held.files);
        }
        // Triggers are counted singly: one held input with three of them adds 3.
        if (input.triggersHeld)
            held.triggers += int(input.triggers.size());
    }
    forEachSlot(show, [&held](const PluginSlot& slot) { held.plugins += slot.held ? 1 : 0; });
    if (show.schedulerHeld)
        held.events = int(schedulerEvents(show));
    if (show.activatorsHeld)
        held.activators = int(localActivators(show));
    if (show.shortcutsHeld)
        held.shortcuts = int(localShortcuts(show));
    return held;
}

// True only if nothing is held, no stored action came from elsewhere and the show has at least one
// part that would need holding. A show with none of them gives false, as there is nothing to vouch
// for.
bool vouchesFor(const ProductionState& show)
{
    // Nor a show whose actions a caller from elsewhere stored: the file
    // would not keep who.
    if (heldPrograms(show).total() > 0 || holdsActionsFromElsewhere(show))
        return false;
    bool anySlot = false;
    forEachSlot(show, [&anySlot](const PluginSlot&) { anySlot = true; });
    return anySlot || schedulerEvents(show) > 0 || localActivators(show) > 0 || localShortcuts(show) > 0 ||
           std::any_of(show.inputs.begin(), show.inputs.end(),
                       [](const InputState& input) { return holdsItself(input) || !input.triggers.empty(); });
}

// Shortcuts not marked local are never held by a show.
bool shortcutHeld(const ProductionState& show, const Shortcut& shortcut) { return shortcut.local && show.shortcutsHeld; }

int releaseScannedSlots(ProductionState& show, const std::function<bool(const PluginSlot&)>& loadsAsScanned)
{
    int released = 0;
    // Calling an empty std::function would throw; without a check to ask, every slot stays as it
    // is.
    if (!loadsAsScanned)
        return 0;
    forEachSlot(show, [&](PluginSlot& slot) {
        // The held test comes first, so the callback is not asked about free slots and the result
        // counts only real changes.
        if (slot.held && loadsAsScanned(slot)) {
            slot.held = false;
            ++released;
        }
    });
    return released;
}

std::string textFingerprint(std::string_view text)
{
    // The view carries its length, so the text is hashed without a copy and needs no terminating
    // zero.
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string fileFingerprint(const QString& path)
{
    // A plain file only: the hash reads it to its end, which a pipe never has.
    QFile file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A failed open or read gives an empty fingerprint, which trustedFile rejects and trustFile
    // ignores.
    if (!openPlainFile(file, path) || !hash.addData(&file))
        return {};
    return hash.result().toHex().toStdString();
}

bool trustedFile(const Store& store, const std::string& fingerprint)
{
    const Json list = settingsExt(store, kTrustKey);
    // The empty check matters: fingerprintOf gives an empty string for a malformed entry, which
    // would otherwise match.
    if (fingerprint.empty() || !list.is_array())
        return false;
    return std::any_of(list.begin(), list.end(), [&](const Json& entry) { return fingerprintOf(entry) == fingerprint; });
}

void trustFile(Store& store, const std::string& fingerprint, const std::string& name)
{
    if (fingerprint.empty())
        return;
    // The new entry goes first and an older one with the same fingerprint is skipped, so trusting
    // A again turns [B, A] into [A, B] with A's new name. Once the list is full, entries at the
    // end drop out, the ones trusted longest ago.
    Json kept = Json::array({Json{{"sha256", fingerprint}, {"name", name}}});
    const Json list = settingsExt(store, kTrustKey);
    if (list.is_array())
        for (const Json& entry : list)
            if (!fingerprintOf(entry).empty() && fingerprintOf(entry) != fingerprint && kept.size() < kMaxTrustedFiles)
                kept.push_back(entry);
    setSettingsExt(store, kTrustKey, kept);
}

}  // namespace kvn
