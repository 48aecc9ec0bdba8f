/*
 * Reads shortcut templates from files, keeps the imported ones in a process-wide list and writes
 * templates out as JSON. readTemplateFile() hands the path to the importer that claims it, or else
 * parses it as JSON; either way the result is a Template whose shortcuts() builds a new list with
 * new ids on each call. addImportedTemplate() then gives it a free name and, for importer results,
 * a guessed controller kind. importTemplate() and exportTemplate() do the file work on a pool
 * thread and return to the GUI thread through a queued call, where the list is changed and
 * messages are shown.
 */
#include "ui/controls/shortcut_files.h"

#include "app/shortcut_file_filter.h"
#include "app/shortcut_importers.h"
#include "model/bounded_file.h"
#include "model/control_settings.h"
#include "model/stored_actions.h"
#include "model/uuid.h"
#include "platform/private_file.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

namespace kvn {
namespace {

// Our own shortcut files: as large as the Settings window's.
constexpr qint64 kMaxShortcutFileBytes = qint64(16) << 20;

constexpr int kToastMs = 2500;
constexpr const char* kFormat = "Kavren-shortcuts";
// Shared by both readers, so an empty importer result and an empty JSON list give the same
// message.
constexpr const char* kNoShortcuts = "No shortcuts found in file";

// Importer lists named like a known controller get its picture; the first
// row whose key the name holds wins, so "XKE-64 v3" comes before "XKE-64".
struct KindGuess {
    const char* nameHolds;
    const char* kind;
};
// Order is part of the data: a longer key must stand before any shorter key it contains. With
// "XKE-64" first, a list called "My XKE-64 v3" would match it and get the picture of the older
// model.
constexpr KindGuess kKindGuesses[] = {
    {"LaunchControl", "LaunchControlXL"},
    {"APC40", "AKAI APC40 MKII"},
    {"APC Mini", "AKAI APC Mini"},
    {"Shuttle", "ShuttlePro v2"},
    {"XBOX", "Joystick / XBOX Controller"},
    {"Joystick", "Joystick / XBOX Controller"},
    {"X-keys Video", "X-keys Video Switcher Kit"},
    {"XKE-64 v3", "X-keys XKE-64 Replay v3"},
    {"XKE-64", "X-keys XKE-64 Replay"},
    {"Stream Deck", "Stream Deck 15"},
};

// The readers of one member: a value of another type leaves the field.
void readText(const Json& v, std::string& out)
{
    if (v.is_string())
        out = v.get<std::string>();
}

// Unlike readText(), a value that is not a string clears the field. An absent or null member does
// not get this far, because shortcutOf() skips it.
void readOptionalText(const Json& v, std::optional<std::string>& out)
{
    out = v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
}

void readBool(const Json& v, bool& out)
{
    if (v.is_boolean())
        out = v.get<bool>();
}

// Any number, truncated toward zero and held inside an int, or a boolean.
std::optional<int> integerOf(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        return int(std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    if (v.is_number_unsigned())
        return int(std::min<std::uint64_t>(v.get<std::uint64_t>(), std::numeric_limits<int>::max()));
    if (v.is_number_float()) {
        // Truncation and clamping happen on the double, since converting one outside the int range
        // is undefined. So 3.9 gives 3, -3.9 gives -3 and 5e9 gives 2147483647.
        const double d = std::trunc(v.get<double>());
        if (std::isnan(d))
            return 0;
        return int(std::clamp<double>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    // Strings, arrays and objects have no integer reading; readInt() then keeps the field's old
    // value.
    return std::nullopt;
}

void readInt(const Json& v, int& out)
{
    if (const std::optional<int> n = integerOf(v))
        out = *n;
}

void readTexts(const Json& v, std::vector<std::string>& out)
{
    if (!v.is_array())
        return;
    // Collected in a local first, so the target is replaced only once every element has proved to
    // be a string. ["Ctrl", 5] therefore leaves the old list untouched instead of half filled.
    std::vector<std::string> texts;
    for (const Json& e : v) {
        if (!e.is_string())
            return;  // a mixed list is ignored whole
        texts.push_back(e.get<std::string>());
    }
    out = std::move(texts);
}

// Starts from channel 1, note 0 and type "Note", and overrides what the object supplies. A value
// that is not an object still yields this default trigger, so the shortcut counts as having MIDI
// data. Numbers are not checked against the MIDI ranges here.
MidiTrigger midiOf(const Json& v)
{
    MidiTrigger midi{1, 0, "Note"};
    if (!v.is_object())
        return midi;
    auto with = [&v](const char* name, auto read) {
        if (const auto it = v.find(name); it != v.end() && !it->is_null())
            read(*it);
    };
    with("channel", [&](const Json& m) { readInt(m, midi.channel); });
    with("note", [&](const Json& m) { readInt(m, midi.note); });
    with("type", [&](const Json& m) { readText(m, midi.type); });
    return midi;
}

// The members of a shortcut object by the type they must have.
template <class Field>
struct Member {
    const char* name;
    Field Shortcut::*field;
};
constexpr Member<std::string> kTextMembers[] = {
    {"description1", &Shortcut::description1}, {"description2", &Shortcut::description2},
    {"display", &Shortcut::display},           {"fn", &Shortcut::fn},
    {"input", &Shortcut::input},               {"key", &Shortcut::key},
    {"title", &Shortcut::title},               {"value", &Shortcut::value},
};
constexpr Member<std::optional<std::string>> kOptionalTextMembers[] = {{"colour", &Shortcut::colour},
                                                                        {"image", &Shortcut::image}};
constexpr Member<bool> kBoolMembers[] = {
    {"assignToInputNumber", &Shortcut::assignToInputNumber}, {"disabled", &Shortcut::disabled},
    {"local", &Shortcut::local}, {"showInTelestrator", &Shortcut::showInTelestrator},
    {"showInWeb", &Shortcut::showInWeb},
};
constexpr Member<std::vector<std::string>> kTextsMembers[] = {{"extraKeys", &Shortcut::extraKeys},
                                                               {"modifiers", &Shortcut::modifiers}};

// Builds a shortcut from the defaults of newShortcut() and overlays the members that are present
// and of a usable type. An element that is not an object is not dropped: it becomes a default
// shortcut, so the result has as many entries as the array.
Shortcut shortcutOf(const Json& element)
{
    Shortcut s = newShortcut();
    if (element.is_object()) {
        // A member that is absent or null reads as absent.
        auto member = [&element](const char* name) -> const Json* {
            const auto it = element.find(name);
            return it == element.end() || it->is_null() ? nullptr : &*it;
        };
        auto readEach = [&](const auto& members, auto read) {
            for (const auto& m : members)
                if (const Json* v = member(m.name))
                    read(*v, s.*m.field);
        };
        readEach(kTextMembers, readText);
        readEach(kOptionalTextMembers, readOptionalText);
        readEach(kBoolMembers, readBool);
        readEach(kTextsMembers, readTexts);
        // Assigned directly, not through readInt(), because the field is optional: a value with no
        // integer reading leaves the button empty.
        if (const Json* v = member("button"))
            s.button = integerOf(*v);
        if (const Json* v = member("mix"))
            readInt(*v, s.mix);
        // Takes numbers alone and keeps the fraction; booleans, which integerOf() accepts
        // elsewhere, are ignored here.
        if (const Json* v = member("duration"); v && v->is_number())
            s.duration = v->get<double>();
        if (const Json* v = member("midi"))
            s.midi = midiOf(*v);
    }
    s.id = makeUuid();  // an id in the file never survives
    return s;
}

// Tells whether a name is taken by a built-in or imported template. "Current" counts as taken as
// well, since shortcutFileText() gives that name a special meaning. The comparison is case
// sensitive.
bool templateNamed(const QString& name)
{
    if (name == QLatin1String("Current"))
        return true;
    for (const Template& t : builtinTemplates())
        if (t.name == name)
            return true;
    for (const Template& t : importedTemplates())
        if (t.name == name)
            return true;
    return false;
}

// Takes the list by value and changes the copy, so the list stored in a template keeps its
// contents and two calls never share ids.
std::vector<Shortcut> withFreshIds(std::vector<Shortcut> shortcuts)
{
    for (Shortcut& s : shortcuts)
        s.id = makeUuid();
    return shortcuts;
}

TemplateRead failed(const QString& error) { return {std::nullopt, false, error}; }

TemplateRead throughImporter(const QString& path, const ShortcutImporter& importer)
{
    std::vector<Shortcut> shortcuts;
    QString given;
    // Importers report trouble by throwing; the message becomes the error text, so it does not
    // escape into the pool thread.
    try {
        shortcuts = importer.import(path, &given);
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    if (shortcuts.empty())
        return failed(QString::fromLatin1(kNoShortcuts));
    // completeBaseName() drops the last suffix only: "show.v2.json" becomes "show.v2". The `true`
    // in the result marks the kind as still open, for addImportedTemplate() to guess from the
    // name.
    const QString name = given.isEmpty() ? QFileInfo(path).completeBaseName() : given;
    return {Template{name, QString(), [list = std::move(shortcuts)] { return withFreshIds(list); }}, true, {}};
}

TemplateRead asShortcutFile(const QString& path)
{
    QString why;
    bool othersFile = false;
    const std::optional<QByteArray> read = tryReadBoundedFile(path, kMaxShortcutFileBytes, &why, &othersFile);
    if (!read)
        return failed(why);
    const QByteArray& bytes = *read;
    // Shared, so that copies of the template and its function refer to one parsed array instead of
    // duplicating it.
    auto array = std::make_shared<Json>();
    QString name = QFileInfo(path).completeBaseName();
    QString kind = QStringLiteral("Keyboard");
    try {
        // Accepts either a bare array or an object with a "shortcuts" member. An object without
        // that member gives an empty array, which ends in the "no shortcuts" error below and not
        // in a parse error.
        const Json root = parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        *array = root.is_array() ? root : root.value("shortcuts", Json::array());  // throws for other roots
        if (root.is_object()) {
            if (const auto it = root.find("name"); it != root.end() && it->is_string())
                name = QString::fromStdString(it->get<std::string>());
            if (const auto it = root.find("display"); it != root.end() && it->is_string()) {
                const QString display = QString::fromStdString(it->get<std::string>());
                // A display name counts only if it is a known controller model; any other text
                // leaves the kind at "Keyboard".
                if (controllerModels().contains(display, Qt::CaseSensitive))
                    kind = display;
            }
        }
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    // The type check is needed because "shortcuts" may hold anything: {"shortcuts": 5} passes the
    // parsing above and is turned away here.
    if (!array->is_array() || array->empty())
        return failed(QString::fromLatin1(kNoShortcuts));
    // Another account's file brings that account's shortcuts.
    return {Template{name, kind,
                     [array, reader = fileSetter(Caller{}, othersFile)] {
                         std::vector<Shortcut> shortcuts = shortcutsFromJson(*array);
                         markStoredActions(shortcuts, reader);
                         return shortcuts;
                     }},
            false, {}};
}

}  // namespace

std::string shortcutFileText(const Template& from, const QString& display)
{
    Json list = Json::array();
    for (const Shortcut& s : from.shortcuts())
        list.push_back(s);
    // "Current" is a reserved name, so writing it would make a later import appear as "Current
    // (2)". The file gets a neutral name instead.
    const QString name = from.name == QLatin1String("Current") ? QStringLiteral("Exported Shortcuts") : from.name;
    const Json document = {{"display", display.toStdString()},
                           {"format", kFormat},
                           {"name", name.toStdString()},
                           {"shortcuts", std::move(list)}};
    return dumpJson(document, 2);
}

std::vector<Shortcut> shortcutsFromJson(const Json& array)
{
    std::vector<Shortcut> out;
    if (!array.is_array())
        return out;
    out.reserve(array.size());
    for (const Json& element : array)
        out.push_back(shortcutOf(element));
    return out;
}

// One list for the whole process, created on first use and without a lock; importTemplate()
// therefore changes it on the GUI thread. Adding a template can move the others in memory, so do
// not hold a reference to an element across an import.
std::vector<Template>& importedTemplates()
{
    static std::vector<Template> imported;
    return imported;
}

QString uniqueTemplateName(const QString& name)
{
    if (!templateNamed(name))
        return name;
    // Counting starts at 2, as the plain name is the first. With "Show" and "Show (2)" taken the
    // result is "Show (3)". The name is not reserved, so it has to be added before another one is
    // asked for.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!templateNamed(candidate))
            return candidate;
    }
}

QString guessTemplateKind(const QString& name, const std::vector<Shortcut>& shortcuts)
{
    // The name decides first, ignoring case; the shortcuts are looked at only when no key matches.
    for (const KindGuess& guess : kKindGuesses)
        if (name.contains(QLatin1String(guess.nameHolds), Qt::CaseInsensitive))
            return QString::fromLatin1(guess.kind);
    bool midi = false;
    bool controllers = false;
    for (const Shortcut& s : shortcuts) {
        midi = midi || s.midi.has_value();
        controllers = controllers || s.key == "MIDIControlChange";
    }
    // A control change key has no effect on the result unless some shortcut also carries MIDI
    // data. Once one does, a single control change key is enough to label the whole list that way.
    if (!midi)
        return QStringLiteral("Keyboard");
    return controllers ? QStringLiteral("MIDI ControlChange") : QStringLiteral("X-keys / MIDI Note");
}

TemplateRead readTemplateFile(const QString& path, const ShortcutImporterRegistry& importers)
{
    // A claimed file stays with its importer: if that fails, its error is returned and the JSON
    // reader is not tried.
    if (const ShortcutImporter* importer = shortcutImporterFor(importers, path))
        return throughImporter(path, *importer);
    return asShortcutFile(path);
}

QString addImportedTemplate(Template read, bool kindFromName)
{
    // Renaming comes before guessing, which does no harm because the suffix only extends the name:
    // "XBOX (2)" still matches "XBOX".
    read.name = uniqueTemplateName(read.name);
    if (kindFromName)
        read.display = guessTemplateKind(read.name, read.shortcuts());
    importedTemplates().push_back(std::move(read));
    // Returns the final name, which can differ from the one in the file, so callers should use it
    // to find the template again.
    return importedTemplates().back().name;
}

std::optional<QString> writeTemplateFile(const QString& path, const std::string& text)
{
    // A settings export: this user's alone, as settings.json is.
    QString error;
    // The optional carries the error, so an empty result means the file was written.
    if (!writePrivateFile(path, QByteArray::fromStdString(text), &error))
        return error;
    return std::nullopt;
}

// Asks for a file, reads it in the background and calls `imported` with the template's final name.
// The callback runs on the GUI thread and only on success; a cancelled dialog, a failed read or a
// closed parent ends without it.
void importTemplate(QWidget* parent, const ShortcutImporterRegistry& importers,
                    std::function<void(const QString& name)> imported)
{
    const QString filter = shortcutFileFilter(importers, QStringLiteral("Kavren Shortcuts (*.json *.kavrshortcuts)"));
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import Shortcuts"), QString(), filter);
    if (path.isEmpty())
        return;
    // The worker sees only copies: the importer claiming the file, or none.
    const ShortcutImporterRegistry claimed = importerForWorker(importers, path);
    // The parent travels as a QPointer and is tested only in the queued lambda, on the GUI thread
    // where widgets are destroyed. The lambda is mutable because it moves the result and the
    // callback onward.
    QThreadPool::globalInstance()->start([path, claimed, guard = QPointer<QWidget>(parent),
                                          imported = std::move(imported)]() mutable {
        TemplateRead result = readTemplateFile(path, claimed);
        QMetaObject::invokeMethod(
            qApp,
            [guard, result = std::move(result), imported = std::move(imported)]() mutable {
                // With the parent gone the result is dropped and the template is not added. A null
                // parent looks the same, so callers have to pass a live widget.
                if (!guard)
                    return;
                if (!result.read) {
                    showWarning(QStringLiteral("Unable to import shortcuts: %1").arg(result.error),
                                QStringLiteral("Import"));
                    return;
                }
                imported(addImportedTemplate(std::move(*result.read), result.kindFromName));
            },
            Qt::QueuedConnection);
    });
}

void exportTemplate(QWidget* parent, const Template& from, const QString& display)
{
    const QString path = askSaveFileName(parent, QStringLiteral("Export Shortcuts"),
                                         from.name + QStringLiteral(".json"),
                                         QStringLiteral("Kavren Shortcuts (*.json)"));
    if (path.isEmpty())
        return;
    // The text is produced here, before the task starts, so the worker holds just two strings and
    // does not depend on `from` staying alive.
    QThreadPool::globalInstance()->start([path, text = shortcutFileText(from, display)] {
        const std::optional<QString> error = writeTemplateFile(path, text);
        // Messages are widgets and belong to the GUI thread, hence the queued call through the
        // application object. Nothing here refers to the parent, so the outcome is shown even if
        // that window has closed.
        QMetaObject::invokeMethod(
            qApp,
            [path, error] {
                if (error)
                    showWarning(QStringLiteral("Unable to write %1: %2").arg(path, *error),
                                QStringLiteral("Export Shortcuts"));
                else
                    showToast(QStringLiteral("Shortcuts exported"), kToastMs);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace kvn
