#include "model/settings_file.h"

#include "model/default_settings.h"
#include "model/show_secrets.h"
#include "platform/private_file.h"
#include "platform/seal.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <nlohmann/json.hpp>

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

// Moves a file that cannot be used out of the way of the next save.
void keepBadFile(const QString& path)
{
    const QString bad = path + ".bad";
    QFile::remove(bad);
    // Owner-only whatever mode the file had: it may hold secrets in the clear.
    if (QFile::rename(path, bad) && QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qWarning("settings.json: kept the unusable file as %s", qPrintable(bad));
    else
        qWarning("settings.json: could not keep the unusable file %s as %s", qPrintable(path), qPrintable(bad));
}

// Seals the secrets of a read document that are in the clear (typed into the
// file by hand) and writes the document back at once, so that they do not
// stay readable until the next save. Only the secrets change.
void sealPlainSecrets(const QString& path, Json doc)
{
    bool plain = false, sealed = true;
    QString error;
    forEachSecret(doc, [&](const std::string&, Json& value) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.empty() || isSealedText(text) || !sealed)
            return;
        plain = true;
        const std::optional<std::string> sealedText = sealText(text, &error);
        sealed = sealedText.has_value();
        if (sealedText)
            value = *sealedText;
    });
    if (!plain)
        return;
    QString writeError;
    if (!sealed)
        qWarning("settings.json: secrets in the clear could not be sealed: %s", qPrintable(error));
    else if (!writePrivateFile(path, QByteArray::fromStdString(dumpJson(doc, 2)), &writeError))
        qWarning("settings.json: secrets in the clear not sealed: %s", qPrintable(writeError));
    else
        qInfo("settings.json: sealed the secrets written in the clear");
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

SettingsRead readSettingsFile(const QString& path, const std::string& documentsFolder, AppSettings& out,
                              QString* error)
{
    const auto useDefaults = [&](SettingsRead result) {
        out = defaultSettings(documentsFolder);
        out.normalize(documentsFolder);
        return result;
    };
    const auto fail = [&](const QString& why) {
        setError(error, why);
        qWarning("settings.json: %s", qPrintable(why));
        keepBadFile(path);
        return useDefaults(SettingsRead::Failed);
    };

    if (!QFileInfo::exists(path))
        return useDefaults(SettingsRead::Missing);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot read " + path + ": " + file.errorString());
    if (file.size() > kMaxSettingsFileBytes)
        return fail(QString("%1 is larger than %2 bytes").arg(path).arg(kMaxSettingsFileBytes));
    const QByteArray text = file.readAll();
    file.close();

    Json doc;
    try {
        doc = parseJson(std::string_view(text.constData(), size_t(text.size())));
    } catch (const std::exception& e) {
        return fail(path + " is " + parseFailure(e));
    }
    AppSettings settings;
    readSealedSettingsDocument(doc, settings);  // a root that is not an object reads as {}
    try {
        sealPlainSecrets(path, std::move(doc));
    } catch (const std::exception& e) {
        qWarning("settings.json: secrets in the clear not sealed: %s", e.what());
    }
    settings.normalize(documentsFolder);
    out = std::move(settings);
    return SettingsRead::Loaded;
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
    return true;
}

}  // namespace kvn
