#include "model/settings_file.h"

#include "model/bounded_file.h"
#include "model/default_settings.h"
#include "model/show_secrets.h"
#include "platform/private_file.h"
#include "platform/seal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Calls `visit` with the name and value of every secret member present as
// text: the web password and relay token, the key and password of every
// streaming destination (and its address when that holds the key or
// credentials), the
// passphrase of every SRT output.
void forEachSecret(Json& doc, const std::function<void(const std::string& name, Json& value)>& visit)
{
    const auto member = [](Json& object, const char* key) -> Json* {
        if (!object.is_object())
            return nullptr;
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    };
    const auto elements = [&](Json* parent, const char* key) {
        std::vector<Json*> out;
        Json* list = parent ? member(*parent, key) : nullptr;
        if (list && list->is_array())
            for (Json& e : *list)
                out.push_back(&e);
        return out;
    };
    const auto secret = [&](Json* object, const char* key, const std::string& name) {
        Json* value = object ? member(*object, key) : nullptr;
        if (value && value->is_string())
            visit(name, *value);
    };
    // An address is a secret only while it holds a key or credentials.
    const auto address = [&](Json* object, const char* key, const std::string& name) {
        Json* value = object ? member(*object, key) : nullptr;
        if (value && value->is_string() &&
            (isSealedText(value->get_ref<const std::string&>()) ||
             destinationAddressHoldsKey(value->get_ref<const std::string&>())))
            visit(name, *value);
    };

    Json* web = member(doc, "web");
    secret(web, "password", "web.password");
    secret(web, "callToken", "web.callToken");
    for (Json* profile : elements(member(doc, "streaming"), "profiles"))
        for (Json* destination : elements(profile, "destinations")) {
            secret(destination, "key", "streaming destination key");
            secret(destination, "password", "streaming destination password");
            address(destination, "url", "streaming destination address");
        }
    for (Json* slot : elements(member(doc, "outputs"), "slots"))
        secret(member(*slot, "srtSettings"), "passphrase", "SRT passphrase");
    // The other vendor's settings file, kept for its next export, holds its
    // web password.
    Json* ext = member(doc, "ext");
    secret(ext ? member(*ext, "vmixConfig") : nullptr, "text", "ext.vmixConfig.text");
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
    const QString bad = path + ".bad";
    if (!QFile::remove(bad))
        QDir().rmdir(bad);  // an earlier folder, when it is empty
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(bad);
    if (std::rename(from.constData(), to.constData()) != 0) {
        qWarning("settings.json: could not keep the unusable file %s as %s", qPrintable(path), qPrintable(bad));
        return {};
    }
    // Owner-only whatever mode it had: it may hold secrets in the clear. A
    // link keeps its mode: a change would reach what it points to.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0 && !S_ISLNK(info.st_mode))
        ::chmod(to.constData(), S_ISDIR(info.st_mode) ? 0700 : 0600);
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
    forEachSecret(doc, [&](const std::string&, Json& value) { plain = plain || isPlain(value); });
    if (!plain)
        return false;
    // Sealed on a copy: a secret that cannot be sealed leaves the document as read.
    bool sealed = true;
    QString error;
    Json copy = doc;
    forEachSecret(copy, [&](const std::string&, Json& value) {
        if (!sealed || !isPlain(value))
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
// once.
std::optional<ReadDocument> readDocument(const QString& path, QString& why)
{
    const std::optional<QByteArray> bytes = tryReadBoundedFile(path, kMaxSettingsFileBytes, &why);
    if (!bytes)
        return std::nullopt;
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
    const std::optional<QByteArray> kept = tryReadBoundedFile(good, kMaxSettingsFileBytes);
    if (kept && std::string_view(kept->constData(), std::size_t(kept->size())) == text)
        return;
    QString error;
    if (!writePrivateFile(good, QByteArray::fromStdString(text), &error))
        qWarning("settings.json: the good copy is not kept: %s", qPrintable(error));
}

// Settings from a read document, normalised.
AppSettings settingsOf(const Json& doc, const std::string& documentsFolder)
{
    AppSettings settings;
    readSealedSettingsDocument(doc, settings);  // a root that is not an object reads as {}
    settings.normalize(documentsFolder);
    return settings;
}

// What a read says to the operator: logged, and given to the caller.
void say(QString* notice, const QString& text)
{
    qWarning("settings.json: %s", qPrintable(text));
    if (notice)
        *notice = text;
}

}  // namespace

std::optional<Json> sealedSettingsDocument(const AppSettings& settings, QString* error)
{
    Json doc;
    to_json(doc, settings);
    bool sealed = true;
    forEachSecret(doc, [&](const std::string&, Json& value) {
        const std::string& plain = value.get_ref<const std::string&>();
        if (plain.empty() || !sealed)
            return;
        std::optional<std::string> text = sealText(plain, error);
        sealed = text.has_value();
        value = text ? *text : std::string();
    });
    if (!sealed)
        return std::nullopt;
    return doc;
}

void readSealedSettingsDocument(const Json& document, AppSettings& out)
{
    Json doc = document;
    forEachSecret(doc, [](const std::string& name, Json& value) {
        bool failed = false;
        value = unsealText(value.get_ref<const std::string&>(), &failed);
        if (failed)
            qWarning("settings.json: the sealed %s does not open for this user; it reads as empty", name.c_str());
    });
    from_json(doc, out);
}

QString goodSettingsCopy(const QString& path) { return path + ".good"; }

bool serversHeld(const AppSettings& settings) { return settings.ext.object().contains(kServersHeldKey); }

namespace {

// The file as read: sealed where its secrets were in the clear and written
// back where that or a repair changed it; its bytes become the good copy.
SettingsRead useFile(const QString& path, ReadDocument& read, const std::string& documentsFolder, AppSettings& out,
                     QString* notice)
{
    out = settingsOf(read.doc, documentsFolder);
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
    keepGoodCopy(path, read.text);
    return SettingsRead::Loaded;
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
    if (std::optional<ReadDocument> copy = readDocument(good, goodWhy)) {
        out = settingsOf(copy->doc, documentsFolder);
        QString writeError;
        if (!writePrivateFile(path, QByteArray::fromStdString(copy->text), &writeError))
            qWarning("settings.json: the good copy is not put back: %s", qPrintable(writeError));
        say(notice, why + kept + QString(". Kavren started from the last good copy of the settings, %1").arg(good));
        return SettingsRead::Restored;
    }
    if (QFileInfo::exists(good) || QFileInfo(good).isSymLink())
        qWarning("settings.json: the good copy is not usable either: %s", qPrintable(goodWhy));
    // Never the servers on their default ports, on every interface, in place
    // of the ones the lost file set.
    out = defaultSettings(documentsFolder);
    out.web.enabled = false;
    out.web.tcpEnabled = false;
    out.ext.editObject()[kServersHeldKey] = why.toStdString();
    out.normalize(documentsFolder);
    writeSettingsFile(path, out);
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
    if (std::optional<ReadDocument> read = readDocument(path, why))
        return useFile(path, *read, documentsFolder, out, notice);
    return recover(path, why, documentsFolder, out, notice);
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
    if (!writePrivateFile(goodSettingsCopy(path), QByteArray::fromStdString(text), &writeError))
        qWarning("settings.json: the good copy is not kept: %s", qPrintable(writeError));
    return true;
}

}  // namespace kvn
