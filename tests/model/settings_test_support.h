#pragma once
// Helpers of the settings tests: documents in, settings out.
#include "model/app_settings.h"
#include "model/default_settings.h"
#include "model/json_fields.h"
#include "support/test_env.h"

#include <QFile>
#include <QString>
#include <string>

namespace kvn::test {

inline const std::string kDocuments = "/home/kavren/Documents";
inline const std::string kStorage = kDocuments + "/KavrenStorage";

// `doc` read into constructed settings, as a settings file is.
inline AppSettings readSettings(const std::string& doc)
{
    AppSettings s;
    from_json(parseJson(doc), s);
    return s;
}

// `doc` read and normalised, as a loaded settings file ends.
inline AppSettings loadSettings(const std::string& doc)
{
    AppSettings s = readSettings(doc);
    s.normalize(kDocuments);
    return s;
}

template <class Record> Json toJsonValue(const Record& r)
{
    Json j;
    to_json(j, r);
    return j;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Points the user's config folder (where the seal key lives) elsewhere for
// its lifetime: another user, or the same one on another computer.
class OtherUser {
public:
    explicit OtherUser(const QString& name) : saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", freshFolder(name).toLocal8Bit());
    }
    ~OtherUser() { qputenv("XDG_CONFIG_HOME", saved_); }

private:
    QByteArray saved_;
};

}  // namespace kvn::test
