#include "model/settings_file.h"

#include "model/bounded_file.h"
#include "model/default_settings.h"
#include "model/secret_fields.h"
#include "platform/private_file.h"
#include "platform/seal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace kvn {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The parser's own messages quote the text near the fault, which may be a
// secret: say only where.
QString parseFailure(const std::exception& e)
{
    if (const auto* parse = dynamic_cast<const Json::parse_error*>(&e))
        return QString("not valid JSON (at byte %1)").arg(parse->byte);
    if (dynamic_cast<const Json::out_of_range*>(&e))  // a number no double holds ("1e400")
        return QStringLiteral("not valid JSON (a number out of range)");
    return QString("not valid JSON (%1)").arg(e.what());
}

// Moves a file that cannot be used (a folder or a pipe among them) out of
// the way of the next save; the name it now has, empty when it stayed.
QString keepBadFile(const QString& path)
{
    const QString bad = setAsideAsBad(path);
    if (bad.isEmpty())
        qWarning("settings.json: could not keep the unusable file %s as %s.bad", qPrintable(path), qPrintable(path));
    else
        qWarning("settings.json: kept the unusable file as %s", qPrintable(bad));
    return bad;
}

// Seals the secrets of a read document that are in the clear (typed into the
// file by hand); whether any was. Only the secrets change.
bool sealPlainSecrets(Json& doc)
{
    const auto isPlain = [](const Json& value) {
        const std::string& text = value.get_ref<const std::string&>();
        return !text.empty() && !isSealedText(text);
    };
    bool plain = false;
    forEachSettingsSecret(doc, [&](Json& value, const SecretPlace& place) {
        plain = plain || (isPlain(value) && place.holds(value.get_ref<const std::string&>()));
    });
    if (!plain)
        return false;
    // Sealed on a copy: a secret that cannot be sealed leaves the document as read.
    bool sealed = true;
    QString error;
    Json copy = doc;
    forEachSettingsSecret(copy, [&](Json& value, const SecretPlace& place) {
        if (!sealed || !isPlain(value) || !place.holds(value.get_ref<const std::string&>()))
            return;
        const std::optional<std::string> sealedText = sealText(value.get_ref<const std::string&>(), &error);
        sealed = sealedText.has_value();
        if (sealedText)
            value = *sealedText;
    });
    if (!sealed) {
        qWarning("settings.json: secrets in the clear could not be sealed: %s", qPrintable(error));
        return false;
    }
    doc = std::move(copy);
    qInfo("settings.json: sealed the secrets written in the clear");
    return true;
}

// A settings document as read: repaired where its texts were not UTF-8.
struct ReadDocument {
    Json doc;
    std::string text;  // the bytes it was parsed from
    std::size_t repaired = 0;
};

// The document at `path`, or nothing with `why`. Only a plain file is
// opened: a pipe nobody writes to, a device or a folder is "not a file" at
// once. Nor is another account's file (model/bounded_file.h, othersFile)
// this user's settings: its logins and LAN rules, and its macros,
// shortcuts, scripts, deck buttons and Signal Monitor actions, which run
// with this user's reach, are none of this user's choosing.
std::optional<ReadDocument> readDocument(const QString& path, QString& why)
{
    bool othersFile = false;
    const std::optional<QByteArray> bytes = tryReadBoundedFile(path, kMaxSettingsFileBytes, &why, &othersFile);
    if (!bytes)
        return std::nullopt;
    if (othersFile) {
        why = path + " is another account's file (another user owns it, or other users may write it)";
        return std::nullopt;
    }
    ReadDocument read;
    read.text = repairedJsonText(std::string_view(bytes->constData(), std::size_t(bytes->size())), read.repaired);
    try {
        read.doc = parseJson(read.text);
    } catch (const std::exception& e) {
        why = path + " is " + parseFailure(e);
        return std::nullopt;
    }
    return read;
}

// The good copy holds `text` after this, unless it could not be written.
void keepGoodCopy(const QString& path, const std::string& text)
{
    const QString good = goodSettingsCopy(path);
    bool othersFile = false;
    const std::optional<QByteArray> kept = tryReadBoundedFile(good, kMaxSettingsFileBytes, nullptr, &othersFile);
    if (kept && !othersFile && std::string_view(kept->constData(), std::size_t(kept->size())) == text)
        return;
    QString error;
    if (!writePrivateFile(good, QByteArray::fromStdString(text), &error))
        qWarning("settings.json: the good copy is not kept: %s", qPrintable(error));
}

// Settings from a read document, normalised; `wrong` gets the values the
// reader could not take (of another kind than their settings': a port
// given as text, a section given as a number), each of which left its
// setting at its default.
AppSettings settingsOf(const Json& doc, const std::string& documentsFolder,
                       std::vector<ReadTrail::Wrong>* wrong = nullptr)
{
    AppSettings settings;
    {
        ReadTrail trail;
        readSealedSettingsDocument(doc, settings);  // a root that is not an object reads as {}
        if (wrong)
            *wrong = trail.wrong();
    }
    const auto ext = doc.is_object() ? doc.find("ext") : doc.end();
    if (wrong && doc.is_object() && ext != doc.end() && !ext->is_object())
        wrong->push_back({"ext", "/ext"});
    settings.normalize(documentsFolder);
    return settings;
}

// Why a document is no settings document at all (empty when it is one):
// not an object, or an object none of whose members is a setting of its
// kind (`{}`, `{"web": 5}`). Such a file is damage, as a bad byte is.
QString noSettingsIn(const QString& path, const Json& doc, const std::vector<ReadTrail::Wrong>& wrong)
{
    if (!doc.is_object())
        return QString("%1 is not a settings document (its JSON is %2)")
            .arg(path, doc.is_null() ? "null" : doc.is_array() ? "an array" : doc.is_string() ? "a text" : "a plain value");
    static const Json members = [] {
        Json form;
        to_json(form, AppSettings());
        form["window"] = Json::object();  // the optional geometry, absent from the defaults
        return form;
    }();
    QStringList named;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!members.contains(it.key()))
            continue;
        const bool wrongKind =
            std::any_of(wrong.begin(), wrong.end(), [&](const ReadTrail::Wrong& w) { return w.name == it.key(); });
        if (!wrongKind)
            return {};
        named << QString::fromStdString(it.key());
    }
    return named.isEmpty()
               ? QString("%1 is not a settings document (it holds none of the settings)").arg(path)
               : QString("%1 is not a settings document (it holds none of the settings in their kind: %2)")
                     .arg(path, named.join(", "));
}

// noSettingsIn of a document not read yet (a good copy).
QString noSettingsInCopy(const QString& path, const Json& doc, const std::string& documentsFolder)
{
    std::vector<ReadTrail::Wrong> wrong;
    settingsOf(doc, documentsFolder, &wrong);
    return noSettingsIn(path, doc, wrong);
}

// Removes what `pointer` leads to: a member, or an element of an array.
void removeAt(Json& doc, const std::string& pointer)
{
    const Json::json_pointer at(pointer);
    if (at.empty() || !doc.contains(at))
        return;
    Json& parent = doc.at(at.parent_pointer());
    if (parent.is_object())
        parent.erase(at.back());
    else if (parent.is_array())
        parent.erase(parent.begin() + std::stol(at.back()));
}

// What a read says to the operator: logged, and given to the caller.
void say(QString* notice, const QString& text)
{
    qWarning("settings.json: %s", qPrintable(text));
    if (notice)
        *notice = text;
}

// The same after what was said already.
void sayAlso(QString* notice, const QString& text)
{
    qWarning("settings.json: %s", qPrintable(text));
    if (notice)
        *notice = notice->isEmpty() ? text : *notice + "\n" + text;
}

// A web password that did not open locks the login until it is set again;
// the operator is told so at the start.
void tellLostPassword(const AppSettings& settings, QString* notice)
{
    if (settings.web.passwordLost())
        sayAlso(notice, QString("The web password does not open with this user's key (%1): no one but this "
                                "computer's user may use the web and TCP APIs until it is set again in Settings > "
                                "Web Controller > Password")
                            .arg(sealKeyPath()));
}

}  // namespace

std::optional<Json> sealedSettingsDocument(const AppSettings& settings, QString* error)
{
    Json doc;
    to_json(doc, settings);
    bool sealed = true;
    forEachSettingsSecret(doc, [&](Json& value, const SecretPlace& place) {
        const std::string& plain = value.get_ref<const std::string&>();
        if (plain.empty() || !sealed || !place.holds(plain))
            return;
        std::optional<std::string> text = sealText(plain, error);
        sealed = text.has_value();
        value = text ? *text : std::string();
    });
    if (!sealed)
        return std::nullopt;
    // Kept as it came until the password is set again: it may open once the
    // key that sealed it is back, and meanwhile it locks the login.
    if (settings.web.passwordLost())
        doc["web"]["password"] = settings.web.unopenedPassword;
    return doc;
}

void readSealedSettingsDocument(const Json& document, AppSettings& out)
{
    Json doc = document;
    std::optional<std::string> password;  // the web password as read, when the document has one
    std::string unopened;
    forEachSettingsSecret(doc, [&](Json& value, const SecretPlace& place) {
        const std::string& name = place.name;
        bool failed = false;
        const std::string sealed = value.get_ref<const std::string&>();
        value = unsealText(sealed, &failed);
        if (name == "web.password") {
            password = sealed;
            if (failed)
                unopened = sealed;
        }
        if (failed)
            qWarning("settings.json: the sealed %s does not open for this user; it reads as empty", name.c_str());
    });
    from_json(doc, out);
    // A password that does not open is not known: the lock keeps it
    // (WebSettings::unopenedPassword), never no password.
    if (password)
        out.web.unopenedPassword = unopened;
}

QString goodSettingsCopy(const QString& path) { return path + ".good"; }

bool serversHeld(const AppSettings& settings) { return settings.ext.object().contains(kServersHeldKey); }

namespace {

// The file as read: sealed where its secrets were in the clear and written
// back where that or a repair changed it; its bytes become the good copy,
// unless they are the defaults of a start that found no good copy (the
// servers held).
SettingsRead useFile(const QString& path, ReadDocument& read, AppSettings taken, AppSettings& out, QString* notice)
{
    out = std::move(taken);
    bool rewrite = read.repaired > 0;
    try {
        rewrite = sealPlainSecrets(read.doc) || rewrite;
        if (rewrite)
            read.text = dumpJson(read.doc, 2);
    } catch (const std::exception& e) {
        qWarning("settings.json: secrets in the clear not sealed: %s", e.what());
        rewrite = false;
    }
    QString writeError;
    if (rewrite && !writePrivateFile(path, QByteArray::fromStdString(read.text), &writeError))
        qWarning("settings.json: not written back: %s", qPrintable(writeError));
    if (read.repaired > 0)
        say(notice, QString("%1 held %2 byte sequence(s) or escape(s) that were not UTF-8: each is now U+FFFD, and "
                            "every other setting is kept")
                        .arg(path)
                        .arg(read.repaired));
    if (!serversHeld(out))
        keepGoodCopy(path, read.text);
    return SettingsRead::Loaded;
}

// Defaults in place of settings that were lost: never the servers on their
// default ports, on every interface, in place of the ones the file set.
void holdServers(AppSettings& settings, const QString& why)
{
    settings.web.enabled = false;
    settings.web.tcpEnabled = false;
    settings.ext.editObject()[kServersHeldKey] = why.toStdString();
}

// A settings document whose values are not all of their settings' kinds:
// each such value is taken from the good copy when it holds one that reads,
// else its setting keeps its default (and a web setting among those holds
// the servers); every other setting is kept. The file is kept as it was as
// path + ".bad" and the mended document written in its place; the good
// copy stays as it is, not being settings that were read whole.
SettingsRead mend(const QString& path, ReadDocument& read, const std::vector<ReadTrail::Wrong>& wrong,
                  const std::string& documentsFolder, AppSettings& out, QString* notice)
{
    QString goodWhy;
    std::optional<ReadDocument> good = readDocument(goodSettingsCopy(path), goodWhy);
    if (good && !noSettingsInCopy(goodSettingsCopy(path), good->doc, documentsFolder).isEmpty())
        good.reset();
    // Last first: an element taken out of a list moves those behind it.
    Json doc = read.doc;
    for (auto value = wrong.rbegin(); value != wrong.rend(); ++value) {
        const Json::json_pointer at(value->pointer);
        // A list's element has no counterpart in another copy of the list.
        const Json::json_pointer parent = at.parent_pointer();
        const bool element = !doc.contains(parent) || doc.at(parent).is_array();
        if (!element && good && good->doc.contains(at))
            doc[at] = good->doc.at(at);
        else
            removeAt(doc, value->pointer);
    }
    // What the good copy holds there may not read either.
    std::vector<ReadTrail::Wrong> still;
    settingsOf(doc, documentsFolder, &still);
    for (auto value = still.rbegin(); value != still.rend(); ++value)
        removeAt(doc, value->pointer);
    QStringList fromGood, defaulted;
    bool webDefaulted = false;
    for (const ReadTrail::Wrong& value : wrong) {
        const bool stillWrong = std::any_of(still.begin(), still.end(),
                                            [&](const ReadTrail::Wrong& w) { return w.pointer == value.pointer; });
        const bool kept = !stillWrong && doc.contains(Json::json_pointer(value.pointer)) && good &&
                          good->doc.contains(Json::json_pointer(value.pointer));
        (kept ? fromGood : defaulted) << QString::fromStdString(value.name);
        webDefaulted = webDefaulted || (!kept && value.pointer.starts_with("/web"));
    }
    out = settingsOf(doc, documentsFolder);
    const QString bad = keepBadFile(path);
    QString text = QString("%1 held settings of the wrong kind: ").arg(path);
    if (!fromGood.isEmpty())
        text += QString("%1 taken from the last good copy, %2").arg(fromGood.join(", "), goodSettingsCopy(path));
    if (!defaulted.isEmpty())
        text += QString("%1%2 at the default").arg(fromGood.isEmpty() ? "" : "; ", defaulted.join(", "));
    text += "; every other setting is kept";
    if (!bad.isEmpty())
        text += QString(", and the file as it was is kept as %1").arg(bad);
    if (webDefaulted) {
        holdServers(out, text);
        text += ". The web, TCP and call servers are off until the web settings are set again";
    }
    say(notice, text);
    if (webDefaulted) {
        writeSettingsFile(path, out);  // held: not its good copy
        return SettingsRead::Mended;
    }
    QString writeError;
    try {
        if (!writePrivateFile(path, QByteArray::fromStdString(dumpJson(doc, 2)), &writeError))
            qWarning("settings.json: the mended settings are not written: %s", qPrintable(writeError));
    } catch (const std::exception& e) {
        qWarning("settings.json: the mended settings are not written: %s", e.what());
    }
    return SettingsRead::Mended;
}

// A file that cannot be read at all (`why`): kept aside, and the settings
// from the good copy, else the defaults with the servers held; either is
// written in its place.
SettingsRead recover(const QString& path, const QString& why, const std::string& documentsFolder, AppSettings& out,
                     QString* notice)
{
    qWarning("settings.json: %s", qPrintable(why));
    const QString bad = keepBadFile(path);
    const QString kept = bad.isEmpty() ? QString() : QString("; it is kept as %1").arg(bad);
    const QString good = goodSettingsCopy(path);
    QString goodWhy;
    std::optional<ReadDocument> copy = readDocument(good, goodWhy);
    if (copy)
        if (const QString none = noSettingsInCopy(good, copy->doc, documentsFolder); !none.isEmpty()) {
            goodWhy = none;
            copy.reset();
        }
    if (copy) {
        out = settingsOf(copy->doc, documentsFolder);
        QString writeError;
        if (!writePrivateFile(path, QByteArray::fromStdString(copy->text), &writeError))
            qWarning("settings.json: the good copy is not put back: %s", qPrintable(writeError));
        say(notice, why + kept + QString(". Kavren started from the last good copy of the settings, %1").arg(good));
        return SettingsRead::Restored;
    }
    if (QFileInfo::exists(good) || QFileInfo(good).isSymLink())
        qWarning("settings.json: the good copy is not usable either: %s", qPrintable(goodWhy));
    out = defaultSettings(documentsFolder);
    holdServers(out, why);
    out.normalize(documentsFolder);
    writeSettingsFile(path, out);  // not its good copy: these are no settings that were read or set
    say(notice, why + kept +
                    ". There is no good copy of the settings: Kavren started from the defaults with the web, TCP "
                    "and call servers off");
    return SettingsRead::Failed;
}

}  // namespace

SettingsRead readSettingsFile(const QString& path, const std::string& documentsFolder, AppSettings& out,
                              QString* notice)
{
    if (notice)
        notice->clear();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        out = defaultSettings(documentsFolder);
        out.normalize(documentsFolder);
        return SettingsRead::Missing;
    }
    QString why;
    std::optional<ReadDocument> read = readDocument(path, why);
    if (!read) {
        const SettingsRead result = recover(path, why, documentsFolder, out, notice);
        tellLostPassword(out, notice);
        return result;
    }
    std::vector<ReadTrail::Wrong> wrong;
    AppSettings taken = settingsOf(read->doc, documentsFolder, &wrong);
    SettingsRead result;
    if (const QString none = noSettingsIn(path, read->doc, wrong); !none.isEmpty())
        result = recover(path, none, documentsFolder, out, notice);
    else if (!wrong.empty())
        result = mend(path, *read, wrong, documentsFolder, out, notice);
    else
        result = useFile(path, *read, std::move(taken), out, notice);
    tellLostPassword(out, notice);
    return result;
}

bool writeSettingsFile(const QString& path, const AppSettings& settings, QString* error)
{
    const auto fail = [&](const QString& why) {
        setError(error, why);
        qWarning("settings.json: not saved: %s", qPrintable(why));
        return false;
    };
    QString sealError;
    const std::optional<Json> doc = sealedSettingsDocument(settings, &sealError);
    if (!doc)
        return fail("secrets could not be sealed: " + sealError);
    // Never a file the reader would refuse: it would be set aside at the
    // next start and every setting lost with it. The last good file stays.
    if (jsonDepth(*doc) > kMaxJsonDepth)
        return fail(QString("the settings nest deeper than %1 levels; the file on disk is kept").arg(kMaxJsonDepth));
    std::string text;
    try {
        text = dumpJson(*doc, 2);  // a text that is not UTF-8 is written repaired
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (qint64(text.size()) > kMaxSettingsFileBytes)
        return fail(QString("the settings would take %1 bytes, more than the %2 their reader takes; the file on "
                            "disk is kept")
                        .arg(text.size())
                        .arg(kMaxSettingsFileBytes));
    QString writeError;
    if (!writePrivateFile(path, QByteArray::fromStdString(text), &writeError))
        return fail(writeError);
    // The defaults of a start that found no usable file are no good copy:
    // the one there, damaged or not, stays until the settings are set again.
    if (!serversHeld(settings) &&
        !writePrivateFile(goodSettingsCopy(path), QByteArray::fromStdString(text), &writeError))
        qWarning("settings.json: the good copy is not kept: %s", qPrintable(writeError));
    return true;
}

}  // namespace kvn
