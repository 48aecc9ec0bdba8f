// settings.json on disk: secrets sealed for this user, unusable files kept
// aside, atomic private writes, and no secret in any message.
#include "model/settings_file.h"
#include "platform/seal.h"
#include "settings_test_support.h"
#include "support/logged_lines.h"
#include "support/test_env.h"

#include <QDateTime>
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
    EXPECT_EQ(back, rest);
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
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, back), SettingsRead::Loaded);
    EXPECT_EQ(back.web.password, "");
    EXPECT_EQ(back.web.callToken, "");
    EXPECT_EQ(back.streaming.profiles[0].destinations[0].key, kSecrets[2]);
}

TEST(SettingsFile, UnusableFilesAreKeptAsideAndTheDefaultsUsed)
{
    const QString folder = test::freshFolder("bad");
    const QString path = folder + "/settings.json";
    AppSettings defaults = defaultSettings(test::kDocuments);
    defaults.normalize(test::kDocuments);

    const QByteArray cases[] = {
        R"({"web": {"password": "web-pass-1234)",  // truncated inside a plain secret
        R"({"web": {"port": 80}, "recording": )",  // truncated
        "",                                         // empty file
        "{\"display\": {\"theme\": \"\xff\"}}",     // not UTF-8
        R"({"a": 1} {"b": 2})",                    // two documents
        "{\"a\": 1, /* comment */ \"b\": 2}",
        R"({"web": {"password": "web-pass-1234", "port": 6e4444}})",  // a number no double holds
    };
    for (const QByteArray& content : cases) {
        test::writeBytes(path, content);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        test::LoggedLines log;
        AppSettings s = settingsWithSecrets();
        QString error;
        ASSERT_EQ(readSettingsFile(path, test::kDocuments, s, &error), SettingsRead::Failed) << content.toStdString();
        EXPECT_EQ(s, defaults);
        EXPECT_FALSE(error.isEmpty());
        expectNoSecretIn(error);
        expectNoSecretIn(log.text());
        EXPECT_TRUE(log.text().contains("settings.json: "));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(test::fileBytes(path + ".bad"), content);
        EXPECT_EQ(test::fileMode(path + ".bad"), 0600);  // it may hold secrets in the clear
    }
}

TEST(SettingsFile, MissingAndNonObjectFiles)
{
    const QString folder = test::freshFolder("missing");
    AppSettings s;
    EXPECT_EQ(readSettingsFile(folder + "/settings.json", test::kDocuments, s), SettingsRead::Missing);
    EXPECT_EQ(s.external.outputs[0].videoStreaming, true);  // a first start's defaults

    // Valid JSON that is not an object reads as {}: constructor values, nothing kept aside.
    test::writeBytes(folder + "/settings.json", "[1, 2]");
    test::LoggedLines log;
    ASSERT_EQ(readSettingsFile(folder + "/settings.json", test::kDocuments, s), SettingsRead::Loaded);
    EXPECT_EQ(s, test::loadSettings("{}"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/settings.json.bad"));
    EXPECT_TRUE(log.text().isEmpty());
}

TEST(SettingsFile, WritesAreAtomicAndFailuresLeaveTheFile)
{
    const QString folder = test::freshFolder("atomic");
    const QString path = folder + "/settings.json";
    test::writeBytes(path, "old");
    AppSettings s = test::loadSettings("{}");
    s.display.theme = "Blue";
    ASSERT_TRUE(writeSettingsFile(path, s));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"settings.json"});  // no temporary left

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
