// Sealing with the real per-user key in the test's private config folder.
#include "platform/seal.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvn {

namespace {

// Points the user's config folder elsewhere for its lifetime: another user.
class ConfigFolder {
public:
    // The old value is saved in the initialiser list, before the body overwrites it, and the
    // destructor puts it back. Keep the object in scope for as long as the other folder should
    // count.
    explicit ConfigFolder(const QString& name) : saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", test::freshFolder(name).toLocal8Bit());
    }
    ~ConfigFolder() { qputenv("XDG_CONFIG_HOME", saved_); }

private:
    QByteArray saved_;
};

// Seals and reports a failure to the running test. EXPECT is used because ASSERT returns without a
// value and does not compile in a function that returns one, so a failed seal goes on as a blank
// text.
std::string sealed(std::string_view plain)
{
    const std::optional<std::string> text = sealText(plain);
    EXPECT_TRUE(text);
    return text.value_or("");
}

}  // namespace

TEST(Seal, RoundTripsAnyText)
{
    // The explicit length 3 keeps the zero byte and the b after it, which a plain literal would
    // lose. The last text begins like a sealed one and must still be sealed and come back whole.
    for (std::string_view plain : {std::string_view("hunter2"), std::string_view(""), std::string_view("пароль ✓"),
                                   std::string_view("a\0b", 3), std::string_view("kvnseal1:looks sealed")}) {
        const std::string text = sealed(plain);
        EXPECT_TRUE(isSealedText(text));
        // An empty text is found at position 0 of any string, so the search would prove nothing
        // for it.
        if (!plain.empty()) {
            EXPECT_EQ(text.find(plain), std::string::npos);
        }
        // Starts as true so that the check below shows unsealText cleared it.
        bool failed = true;
        EXPECT_EQ(unsealText(text, &failed), plain);
        EXPECT_FALSE(failed);
    }
    EXPECT_NE(sealed("same"), sealed("same"));  // a fresh nonce each time
}

TEST(Seal, PlainTextPassesThrough)
{
    bool failed = true;
    EXPECT_EQ(unsealText("plain password", &failed), "plain password");
    EXPECT_FALSE(failed);
    EXPECT_EQ(unsealText(""), "");
    // The prefix without its digit and colon does not count as sealed.
    EXPECT_FALSE(isSealedText("kvnseal"));
}

TEST(Seal, KeyIsPrivateAndInTheConfigFolder)
{
    // Sealing creates the key file if there is none yet, so the checks below do not depend on an
    // earlier test.
    sealed("make the key");
    const QString path = sealKeyPath();
    EXPECT_EQ(path, test::homeFolder() + "/.config/Kavren/seal.key");
    EXPECT_EQ(QFileInfo(path).size(), 32);
    EXPECT_EQ(test::fileMode(path), 0600);
}

TEST(Seal, DamagedOrForeignValuesOpenAsEmpty)
{
    const std::string good = sealed("secret");
    std::vector<std::string> bad;
    std::string tag = good;
    // Whatever letter stands here, it changes: an A becomes B, anything else becomes A.
    tag[tag.size() - 2] = tag[tag.size() - 2] == 'A' ? 'B' : 'A';
    bad.push_back(tag);
    std::string body = good;
    // The prefix kvnseal1: fills positions 0 to 8, so position 12 is the fourth character of the
    // sealed part, and the text still counts as sealed.
    body[12] = body[12] == 'A' ? 'B' : 'A';
    bad.push_back(body);
    bad.push_back(good.substr(0, good.size() - 8));  // truncated
    bad.push_back("kvnseal1:");
    bad.push_back("kvnseal1:!!!!");
    bad.push_back("kvnseal1:AAAA");
    for (const std::string& text : bad) {
        bool failed = false;
        EXPECT_EQ(unsealText(text, &failed), "") << text;
        EXPECT_TRUE(failed) << text;
    }

    // From here on another key applies. The good text is undamaged, yet it must fail, while a text
    // sealed under the new key opens.
    ConfigFolder other("seal-other-user");
    bool failed = false;
    EXPECT_EQ(unsealText(good, &failed), "");
    EXPECT_TRUE(failed);
    EXPECT_EQ(unsealText(sealed("theirs")), "theirs");
}

TEST(Seal, DamagedKeyFileIsKeptAsideAndReplaced)
{
    ConfigFolder fresh("seal-damaged-key");
    const QString path = sealKeyPath();
    // The key's folder does not exist yet in the new config folder, and opening the file for
    // writing would not create it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five bytes where a key has 32.
    file.write("short");
    // Closing flushes the bytes, so the seal below finds them on disk.
    file.close();

    const std::string text = sealed("after repair");
    EXPECT_EQ(unsealText(text), "after repair");
    EXPECT_EQ(QFileInfo(path).size(), 32);
    QFile aside(path + ".bad");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "short");
}

// A pipe in the key's place never holds the first seal (the start, which
// unseals the settings): it is kept aside as a damaged key is.
TEST(Seal, KeyThatIsAPipeIsKeptAsideAtOnce)
{
    ConfigFolder fresh("seal-pipe-key");
    const QString path = sealKeyPath();
    QDir().mkpath(QFileInfo(path).path());
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // plain open of the key would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const std::string text = sealed("past the pipe");
    EXPECT_EQ(unsealText(text), "past the pipe");
    EXPECT_TRUE(QFileInfo(path).isFile());
    struct stat info {};
    // lstat looks at the entry without opening it, so the check cannot block on the pipe either.
    ASSERT_EQ(::lstat(QFile::encodeName(path + ".bad").constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace kvn
