// settings.json on disk: secrets sealed for this user, unusable files kept
// aside, atomic private writes, and no secret in any message.
#include "model/settings_file.h"
#include "platform/seal.h"
#include "settings_test_support.h"
#include "support/logged_lines.h"
#include "support/test_env.h"

#include <QDateTime>
#include <functional>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

const char* const kSecrets[] = {"web-pass-1234", "relay-token-5678", "stream-key-abcd", "stream-pass-efgh",
                                "srt-phrase-ijkl"};

AppSettings settingsWithSecrets()
{
    AppSettings s = test::loadSettings("{}");
    s.web.password = kSecrets[0];
    s.web.callToken = kSecrets[1];
    s.streaming.profiles[0].destinations[0].key = kSecrets[2];
    s.streaming.profiles[0].destinations[3].password = kSecrets[3];
    s.outputs.slots[5].srtSettings.passphrase = kSecrets[4];
    return s;
}

void expectNoSecretIn(const QString& text)
{
    for (const char* secret : kSecrets)
        EXPECT_FALSE(text.contains(secret)) << secret << " in: " << text.toStdString();
}

using test::OtherUser;

}  // namespace

TEST(SettingsFile, SecretsAreSealedInTheFileAndPlainInMemory)
{
    const QString path = test::freshFolder("sealed") + "/settings.json";
    const AppSettings s = settingsWithSecrets();
    ASSERT_TRUE(writeSettingsFile(path, s));

    const QByteArray bytes = test::fileBytes(path);
    expectNoSecretIn(QString::fromUtf8(bytes));
    const Json doc = parseJson(bytes.toStdString());
    EXPECT_TRUE(isSealedText(doc["web"]["password"].get<std::string>()));
    EXPECT_TRUE(isSealedText(doc["outputs"]["slots"][5]["srtSettings"]["passphrase"].get<std::string>()));
    EXPECT_EQ(doc["outputs"]["slots"][4]["srtSettings"]["passphrase"], "");  // empty stays empty
    EXPECT_EQ(test::fileMode(path), 0600);

    AppSettings back;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, back), SettingsRead::Loaded);
    EXPECT_EQ(back, s);
}

// A password typed into the file by hand is sealed as soon as the file is
// read, not only at the next save; the rest of the file stays as written.
TEST(SettingsFile, PlainSecretsAreSealedInTheFileAsSoonAsRead)
{
    const QString path = test::freshFolder("plain") + "/settings.json";
    test::writeBytes(path, R"({"web": {"password": "web-pass-1234", "port": 8123},
        "streaming": {"profiles": [{"destinations": [{"key": "stream-key-abcd"}]}]}, "unknown": [1, 2]})");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    AppSettings s;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, s), SettingsRead::Loaded);
    EXPECT_EQ(s.web.password, "web-pass-1234");
    EXPECT_EQ(s.streaming.profiles[0].destinations[0].key, "stream-key-abcd");
    const QByteArray file = test::fileBytes(path);
    expectNoSecretIn(QString::fromUtf8(file));
    const Json doc = parseJson(file.toStdString());
    EXPECT_TRUE(isSealedText(doc["web"]["password"].get<std::string>()));
    EXPECT_EQ(doc["web"]["port"], 8123);
    EXPECT_EQ(doc["unknown"], Json::array({1, 2}));
    EXPECT_EQ(test::fileMode(path), 0600);

    // A file already sealed is left as it is.
    const QDateTime written = QFileInfo(path).lastModified();
    AppSettings again;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, again), SettingsRead::Loaded);
    EXPECT_EQ(test::fileBytes(path), file);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    ASSERT_TRUE(writeSettingsFile(path, s));
    expectNoSecretIn(QString::fromUtf8(test::fileBytes(path)));

    AppSettings back;
    readSettingsFile(path, test::kDocuments, back);
    EXPECT_EQ(back, s);
}

TEST(SettingsFile, AnotherUsersSecretsReadAsEmpty)
{
    const QString path = test::freshFolder("other-user") + "/settings.json";
    const AppSettings s = settingsWithSecrets();
    ASSERT_TRUE(writeSettingsFile(path, s));

    test::LoggedLines log;
    OtherUser other("other-user-config");
    AppSettings back;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, back), SettingsRead::Loaded);
    EXPECT_EQ(back.web.password, "");
    EXPECT_EQ(back.web.callToken, "");
    EXPECT_EQ(back.streaming.profiles[0].destinations[0].key, "");
    EXPECT_EQ(back.outputs.slots[5].srtSettings.passphrase, "");
    AppSettings rest = s;
    rest.web.password = rest.web.callToken = rest.streaming.profiles[0].destinations[0].key =
        rest.streaming.profiles[0].destinations[3].password = rest.outputs.slots[5].srtSettings.passphrase = "";
    rest.web.unopenedPassword = back.web.unopenedPassword;
    EXPECT_EQ(back, rest);
    EXPECT_TRUE(back.web.passwordLost()) << "a password that does not open is no empty password";
    EXPECT_TRUE(log.text().contains("web.password"));
    expectNoSecretIn(log.text());
}

TEST(SettingsFile, DamagedSealedValueReadsAsEmpty)
{
    const QString path = test::freshFolder("damaged") + "/settings.json";
    ASSERT_TRUE(writeSettingsFile(path, settingsWithSecrets()));
    Json doc = parseJson(test::fileBytes(path).toStdString());
    std::string sealed = doc["web"]["password"];
    sealed[sealed.size() - 3] = sealed[sealed.size() - 3] == 'A' ? 'B' : 'A';  // inside the tag
    doc["web"]["password"] = sealed;
    doc["web"]["callToken"] = "kvnseal1:not base64!";
    test::writeBytes(path, QByteArray::fromStdString(dumpJson(doc, 2)));

    AppSettings back;
    QString notice;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, back, &notice), SettingsRead::Loaded);
    EXPECT_EQ(back.web.password, "");
    EXPECT_EQ(back.web.callToken, "");
    EXPECT_EQ(back.streaming.profiles[0].destinations[0].key, kSecrets[2]);

    // The password is lost, not none: the lock is kept, written back as it
    // came, and said at the start.
    EXPECT_TRUE(back.web.passwordLost());
    EXPECT_EQ(back.web.unopenedPassword, sealed);
    EXPECT_TRUE(notice.contains("web password does not open") && notice.contains("until it is set again"))
        << notice.toStdString();
    ASSERT_TRUE(writeSettingsFile(path, back));
    EXPECT_EQ(parseJson(test::fileBytes(path).toStdString())["web"]["password"], sealed);
    AppSettings again;
    readSettingsFile(path, test::kDocuments, again);
    EXPECT_TRUE(again.web.passwordLost()) << "the next start is locked too";
    again.web.password = "set again";
    again.web.unopenedPassword.clear();
    ASSERT_TRUE(writeSettingsFile(path, again));
    AppSettings set;
    readSettingsFile(path, test::kDocuments, set);
    EXPECT_EQ(set.web.password, "set again");
    EXPECT_FALSE(set.web.passwordLost());
}

namespace {

// What a file that cannot be read is, made in place of settings.json.
struct Unusable {
    const char* what;
    std::function<void(const QString& path)> make;
    QByteArray keptBytes;  // what the ".bad" file holds, for the files among them
};

std::vector<Unusable> unusableFiles()
{
    const auto bytes = [](QByteArray content) {
        return Unusable{content.constData(), [content](const QString& path) { test::writeBytes(path, content); },
                        content};
    };
    return {
        bytes(R"({"web": {"password": "web-pass-1234)"),  // truncated inside a plain secret
        bytes(R"({"web": {"port": 80}, "recording": )"),  // truncated
        bytes(""),
        bytes(R"({"a": 1} {"b": 2})"),  // two documents
        bytes("{\"a\": 1, /* comment */ \"b\": 2}"),
        bytes(R"({"web": {"password": "web-pass-1234", "port": 6e4444}})"),  // a number no double holds
        {"a folder", [](const QString& path) { QDir().mkpath(path + "/inside"); }, {}},
        // A pipe nobody writes to would hold an open for good.
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); }, {}},
        {"a device", [](const QString& path) { QFile::link("/dev/zero", path); }, {}},
        {"a link to nothing", [](const QString& path) { QFile::link(path + ".nowhere", path); }, {}},
    };
}

void removeAll(const QString& path)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
}

void prepare(const QString& path, const Unusable& c)
{
    for (const QString& name : {path, path + ".bad"})
        removeAll(name);
    c.make(path);
    if (!c.keptBytes.isNull())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
}

// The file it was is kept aside, owner-only (it may hold secrets in the clear).
void expectKeptAside(const QString& path, const Unusable& c)
{
    const QFileInfo bad(path + ".bad");
    EXPECT_TRUE(bad.exists() || bad.isSymLink()) << c.what;
    if (!c.keptBytes.isNull()) {
        EXPECT_EQ(test::fileBytes(path + ".bad"), c.keptBytes) << c.what;
        EXPECT_EQ(test::fileMode(path + ".bad"), 0600) << c.what;
    }
}

}  // namespace

// One bad text no longer costs the file: each ill-formed sequence and each
// escape of a lone surrogate reads as U+FFFD, every other setting as written,
// and the file is written back repaired, so the next start reads it clean.
TEST(SettingsFile, TextsThatAreNotUtf8AreRepairedAndTheRestKept)
{
    const QString path = test::freshFolder("repaired") + "/settings.json";
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* theme;  // as the file spells it, between the quotes
        std::string read;
    } cases[] = {
        {"a\xff", "a" + fffd},
        {"\xC0\xAF", fffd + fffd},
        {"\\ud800", fffd},
        {"\\uDBFFz", fffd + "z"},
        {"\\udc00", fffd},
        {"\\ud800\\u0041", fffd + "A"},
        {"\\ud800\\ud83d\\ude00", fffd + "\xF0\x9F\x98\x80"},  // a high one, then a whole pair
    };
    for (const auto& c : cases) {
        const QByteArray doc = QByteArray(R"({"web": {"port": 8123, "tcpPort": 8124}, "display": {"theme": ")") +
                               c.theme +
                               R"("}, "shortcuts": [{"key": "F5", "fn": "Cut"}],
                                   "ext": {"macros": [{"name": "\ud83d\ude00 Open"}]}})";
        test::writeBytes(path, doc);
        QFile::remove(path + ".bad");
        test::LoggedLines log;
        AppSettings s;
        QString notice;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Loaded) << c.theme;
        EXPECT_EQ(s.display.theme, c.read) << c.theme;
        EXPECT_EQ(s.web.port, 8123) << c.theme;
        EXPECT_EQ(s.web.tcpPort, 8124) << c.theme;
        ASSERT_EQ(s.shortcuts.size(), 1u) << c.theme;
        EXPECT_EQ(s.shortcuts[0].fn, "Cut") << c.theme;
        EXPECT_EQ(s.ext.object()["macros"][0]["name"], "\xF0\x9F\x98\x80 Open") << c.theme;
        EXPECT_TRUE(notice.contains("not UTF-8")) << c.theme;
        EXPECT_TRUE(log.text().contains(notice)) << c.theme;
        EXPECT_FALSE(QFileInfo::exists(path + ".bad")) << c.theme;

        QString again;
        AppSettings back;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, back, &again), SettingsRead::Loaded) << c.theme;
        EXPECT_EQ(back, s) << c.theme;
        EXPECT_TRUE(again.isEmpty()) << c.theme << ": written back repaired";
    }

    // An escaped backslash before "ud800" is no escape: the text stays as written.
    test::writeBytes(path, R"({"display": {"theme": "\\ud800"}})");
    AppSettings s;
    QString notice;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Loaded);
    EXPECT_EQ(s.display.theme, "\\ud800");
    EXPECT_TRUE(notice.isEmpty());
}

// A file that cannot be read at all (not JSON, a folder, a pipe, a device)
// is kept aside, and the settings come from the good copy that the last
// write or clean read kept beside it, which takes the file's place again.
TEST(SettingsFile, UnusableFilesStartFromTheGoodCopy)
{
    const QString path = test::freshFolder("good-copy") + "/settings.json";
    AppSettings saved = settingsWithSecrets();
    saved.web.port = 8123;
    saved.shortcuts.push_back(Shortcut{.key = "F5", .fn = "Cut"});
    ASSERT_TRUE(writeSettingsFile(path, saved));
    const QByteArray good = test::fileBytes(goodSettingsCopy(path));
    ASSERT_EQ(good, test::fileBytes(path));
    EXPECT_EQ(test::fileMode(goodSettingsCopy(path)), 0600);

    for (const Unusable& c : unusableFiles()) {
        prepare(path, c);
        test::LoggedLines log;
        AppSettings s;
        QString notice;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Restored) << c.what;
        EXPECT_EQ(s, saved) << c.what;
        expectKeptAside(path, c);
        EXPECT_EQ(test::fileBytes(path), good) << c.what << ": the good copy put back";
        EXPECT_TRUE(notice.contains("last good copy")) << c.what << ": " << notice.toStdString();
        EXPECT_TRUE(log.text().contains(notice)) << c.what;
        expectNoSecretIn(notice);
        expectNoSecretIn(log.text());
    }
}

// With no good copy the defaults are used, but never with the servers on
// their default ports: web and TCP off and the call server held, written
// so that the next start does not bring them back either.
TEST(SettingsFile, UnusableFilesWithoutAGoodCopyHoldTheServers)
{
    const QString path = test::freshFolder("no-good-copy") + "/settings.json";
    AppSettings held = defaultSettings(test::kDocuments);
    held.normalize(test::kDocuments);
    held.web.enabled = false;
    held.web.tcpEnabled = false;

    std::vector<Unusable> cases = unusableFiles();
    // A good copy that cannot be read counts as none.
    cases.push_back({"a folder with its good copy a pipe",
                     [](const QString& at) {
                         QDir().mkpath(at);
                         ::mkfifo(QFile::encodeName(goodSettingsCopy(at)), 0600);
                     },
                     {}});
    for (const Unusable& c : cases) {
        removeAll(goodSettingsCopy(path));
        prepare(path, c);
        test::LoggedLines log;
        AppSettings s = settingsWithSecrets();
        QString notice;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Failed) << c.what;
        EXPECT_TRUE(serversHeld(s)) << c.what;
        AppSettings unheld = s;
        unheld.ext.editObject().erase(kServersHeldKey);
        EXPECT_EQ(unheld, held) << c.what;
        expectKeptAside(path, c);
        EXPECT_TRUE(notice.contains("servers off")) << c.what << ": " << notice.toStdString();
        expectNoSecretIn(notice);
        expectNoSecretIn(log.text());

        AppSettings next;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, next), SettingsRead::Loaded) << c.what;
        EXPECT_EQ(next, s) << c.what << ": the next start holds them too";
    }
}

TEST(SettingsFile, MissingFile)
{
    const QString folder = test::freshFolder("missing");
    AppSettings s;
    EXPECT_EQ(readSettingsFile(folder + "/settings.json", test::kDocuments, s), SettingsRead::Missing);
    EXPECT_EQ(s.external.outputs[0].videoStreaming, true);  // a first start's defaults
}

namespace {

// Valid JSON that is no settings document, and what the notice names of it.
const struct {
    const char* text;
    const char* named;
} kNoSettings[] = {
    {"null", "its JSON is null"},
    {"[]", "its JSON is an array"},
    {"[1, 2]", "its JSON is an array"},
    {"5", "its JSON is a plain value"},
    {R"("settings")", "its JSON is a text"},
    {"{}", "it holds none of the settings"},
    {R"({"foo": 1})", "it holds none of the settings"},
    {R"({"web": 5})", "in their kind: web"},
    {R"({"web": [], "display": "x", "foo": {}})", "in their kind: display, web"},
};

}  // namespace

// A document of the wrong shape is damage, as a bad byte is: kept aside,
// the good copy in its place, which stays as it was.
TEST(SettingsFile, DocumentsOfTheWrongShapeStartFromTheGoodCopy)
{
    const QString path = test::freshFolder("wrong-shape") + "/settings.json";
    AppSettings saved = settingsWithSecrets();
    saved.web.port = 9123;
    saved.web.tcpPort = 9124;
    saved.web.username = "operator";
    ASSERT_TRUE(writeSettingsFile(path, saved));
    const QByteArray good = test::fileBytes(goodSettingsCopy(path));
    for (const auto& c : kNoSettings) {
        test::writeBytes(path, c.text);
        AppSettings s;
        QString notice;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Restored) << c.text;
        EXPECT_EQ(s, saved) << c.text;
        EXPECT_EQ(test::fileBytes(path + ".bad"), c.text) << c.text;
        EXPECT_EQ(test::fileBytes(goodSettingsCopy(path)), good) << c.text;
        EXPECT_EQ(test::fileBytes(path), good) << c.text;
        EXPECT_TRUE(notice.contains("is not a settings document") && notice.contains(c.named))
            << c.text << ": " << notice.toStdString();
    }
}

// Without a good copy the servers are held, and no good copy is made of
// the defaults, neither by the start nor by a save while they are held.
TEST(SettingsFile, DocumentsOfTheWrongShapeWithoutAGoodCopyHoldTheServers)
{
    const QString path = test::freshFolder("wrong-shape-alone") + "/settings.json";
    for (const auto& c : kNoSettings) {
        removeAll(goodSettingsCopy(path));
        test::writeBytes(path, c.text);
        AppSettings s;
        QString notice;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Failed) << c.text;
        EXPECT_TRUE(serversHeld(s)) << c.text;
        EXPECT_FALSE(s.web.enabled || s.web.tcpEnabled) << c.text;
        EXPECT_FALSE(QFileInfo::exists(goodSettingsCopy(path))) << c.text;
        s.display.theme = "Blue";
        ASSERT_TRUE(writeSettingsFile(path, s));
        AppSettings next;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, next), SettingsRead::Loaded) << c.text;
        EXPECT_FALSE(QFileInfo::exists(goodSettingsCopy(path))) << c.text << ": held settings make no good copy";
        s.web.enabled = true;
        s.ext.editObject().erase(kServersHeldKey);
        ASSERT_TRUE(writeSettingsFile(path, s));
        EXPECT_TRUE(QFileInfo::exists(goodSettingsCopy(path))) << c.text << ": settings set again do";
    }
}

// A value of the wrong kind costs only itself: taken from the good copy
// (a list's element dropped), named, and every other setting as the file
// has it; the file as it was kept aside, the good copy as it was.
TEST(SettingsFile, AValueOfTheWrongKindKeepsTheRestAndIsNamed)
{
    const QString path = test::freshFolder("wrong-value") + "/settings.json";
    AppSettings saved = settingsWithSecrets();
    saved.web.port = 9123;
    saved.web.username = "operator";
    saved.display.theme = "Blue";
    ASSERT_TRUE(writeSettingsFile(path, saved));
    const QByteArray good = test::fileBytes(goodSettingsCopy(path));

    Json doc = parseJson(good.toStdString());
    doc["web"]["port"] = "x";
    doc["display"]["theme"] = "Green";
    doc["web"]["allowedOrigins"] = Json::array({"http://a", 5});
    doc["shortcuts"] = Json::array({{{"key", "F5"}, {"fn", "Cut"}}, 5, {{"key", "F6"}, {"fn", 7}}});
    const QByteArray bytes = QByteArray::fromStdString(dumpJson(doc, 2));
    test::writeBytes(path, bytes);

    AppSettings s;
    QString notice;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &notice), SettingsRead::Mended);
    EXPECT_EQ(s.web.port, 9123) << "from the good copy";
    EXPECT_EQ(s.web.allowedOrigins, saved.web.allowedOrigins) << "the list from the good copy";
    EXPECT_EQ(s.web.username, "operator");
    EXPECT_EQ(s.web.password, kSecrets[0]);
    EXPECT_EQ(s.display.theme, "Green") << "the file's other settings";
    ASSERT_EQ(s.shortcuts.size(), 2u) << "the element that is no shortcut left out";
    EXPECT_EQ(s.shortcuts[1].key, "F6");
    EXPECT_EQ(s.shortcuts[1].fn, "") << "a member of the wrong kind at its default";
    EXPECT_FALSE(serversHeld(s));
    for (const char* named : {"web.port", "web.allowedOrigins", "shortcuts[1]", "shortcuts[2].fn"})
        EXPECT_TRUE(notice.contains(named)) << named << ": " << notice.toStdString();
    EXPECT_EQ(test::fileBytes(path + ".bad"), bytes);
    EXPECT_EQ(test::fileBytes(goodSettingsCopy(path)), good);
    expectNoSecretIn(notice);

    QString again;
    AppSettings next;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, next, &again), SettingsRead::Loaded);
    EXPECT_EQ(next, s) << "the mended file is read as it was mended";
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();

    // No good copy: the port at its default would open the servers there.
    removeAll(goodSettingsCopy(path));
    test::writeBytes(path, bytes);
    AppSettings alone;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, alone, &notice), SettingsRead::Mended);
    EXPECT_TRUE(serversHeld(alone));
    EXPECT_FALSE(alone.web.enabled || alone.web.tcpEnabled);
    EXPECT_EQ(alone.display.theme, "Green");
    EXPECT_TRUE(notice.contains("web.port") && notice.contains("at the default")) << notice.toStdString();
    EXPECT_FALSE(QFileInfo::exists(goodSettingsCopy(path)));
}

TEST(SettingsFile, WritesAreAtomicAndFailuresLeaveTheFile)
{
    const QString folder = test::freshFolder("atomic");
    const QString path = folder + "/settings.json";
    test::writeBytes(path, "old");
    AppSettings s = test::loadSettings("{}");
    s.display.theme = "Blue";
    ASSERT_TRUE(writeSettingsFile(path, s));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"settings.json", "settings.json.good"}));  // no temporary left

    test::LoggedLines log;
    QString error;
    EXPECT_FALSE(writeSettingsFile(folder + "/no/such/folder/settings.json", s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(log.text().contains("not saved"));

    // One text that is not UTF-8 keeps none of the others from the file.
    s.display.theme = "bad \xff text";
    s.web.port = 8123;
    EXPECT_TRUE(writeSettingsFile(path, s, &error));
    EXPECT_TRUE(log.text().contains("/display/theme")) << log.text().toStdString();
    AppSettings back;
    readSettingsFile(path, test::kDocuments, back);
    EXPECT_EQ(back.display.theme, "bad \xEF\xBF\xBD text");
    EXPECT_EQ(back.web.port, 8123);
}

TEST(SettingsFile, NoFileItsReaderWouldRefuseIsWritten)
{
    const QString folder = test::freshFolder("refused");
    const QString path = folder + "/settings.json";
    AppSettings s = test::loadSettings("{}");
    s.display.theme = "Blue";
    ASSERT_TRUE(writeSettingsFile(path, s));
    // Past the reader's 64 MB, and nested past the JSON reader's 512 levels.
    Json deep = Json::array();
    for (int i = 0; i < kMaxJsonDepth; ++i)
        deep = Json::array({std::move(deep)});
    const struct {
        const char* what;
        Json ext;
        const char* reason;
    } cases[] = {
        {"66 MB", Json{{"big", std::string(66 << 20, 'x')}}, "more than the 67108864 their reader takes"},
        {"514 levels", Json{{"deep", deep}}, "nest deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        AppSettings bad = s;
        bad.display.theme = "Charcoal7";
        bad.ext = JsonValue(c.ext);
        test::LoggedLines log;
        QString error;
        EXPECT_FALSE(writeSettingsFile(path, bad, &error)) << c.what;
        EXPECT_TRUE(error.contains(c.reason)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(log.text().contains("the file on disk is kept")) << c.what;
        AppSettings back;
        EXPECT_EQ(readSettingsFile(path, test::kDocuments, back), SettingsRead::Loaded) << c.what;
        EXPECT_EQ(back.display.theme, "Blue") << c.what << ": the last good file stays";
    }
}

// Shortcuts take their share of the file: the estimate of each is never
// less than what the writer writes for it, and past the caps a list is refused.
TEST(SettingsFile, ShortcutsAreHeldToTheirShareOfTheFile)
{
    Shortcut widest;
    widest.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    widest.key = "Ctrl+Shift+F12";
    widest.modifiers = {"Ctrl", "Shift", "Alt"};
    widest.colour = "#FF00FF";
    widest.image = "C:\\pictures\\button.png";
    widest.button = -2147483647;
    widest.fn = "SetText";
    widest.value = std::string(20, '\x02');
    widest.duration = 1.2345678901234567e+300;
    widest.title = "\"quoted\"";
    widest.extraKeys = {"F1", "F2"};
    widest.midi = MidiTrigger{.channel = -2147483647, .note = -2147483647, .type = "ControlChange"};
    widest.mix = -2147483647;
    const QString folder = test::freshFolder("shortcuts");
    const auto written = [&](std::size_t count) {
        AppSettings s = test::loadSettings("{}");
        s.shortcuts.assign(count, widest);
        EXPECT_TRUE(writeSettingsFile(folder + "/settings.json", s));
        return QFileInfo(folder + "/settings.json").size();
    };
    EXPECT_LE(written(1001) - written(1), qint64(1000 * keptBytes(widest)));
    EXPECT_EQ(pastKeptShortcuts(std::vector<Shortcut>(kMostKeptShortcuts, Shortcut{})), "");
    EXPECT_EQ(pastKeptShortcuts(std::vector<Shortcut>(kMostKeptShortcuts + 1, Shortcut{})),
              "The shortcuts would number 5001: settings.json keeps at most 5000");
    Shortcut long_ = widest;
    long_.description1 = std::string(std::size_t(9) << 20, 'd');
    EXPECT_EQ(pastKeptShortcuts({long_}), "The shortcuts would take 10 MB of settings.json: they may take at most 8 MB");
}

TEST(SettingsFile, DocumentIsIndentedSortedAndUtf8)
{
    const QString path = test::freshFolder("format") + "/settings.json";
    AppSettings s = test::loadSettings(R"({"options": {"language": "Русский"}})");
    ASSERT_TRUE(writeSettingsFile(path, s));
    const QByteArray bytes = test::fileBytes(path);
    EXPECT_TRUE(bytes.startsWith("{\n  \"activators\": [],\n  \"alerts\": {\n    \"ftb\": false,"));
    EXPECT_TRUE(bytes.contains("\"language\": \"Русский\""));
}

}  // namespace kvn
