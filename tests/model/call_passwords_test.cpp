// No Video Call input opens to every guest unless this machine's user chose
// that in the window: a preset opened for a caller past this user, or a file
// another account may have written, gives each hosting input without a
// password a random one and says so; this user's own opens keep the show
// as it is.
#include "model/call_passwords.h"
#include "model/input_select_rules.h"
#include "preset_test_support.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

namespace kvn {

namespace {

InputState callInput(const std::string& key, const std::string& password, const std::string& tab = "Host a Call")
{
    InputState input;
    input.key = key;
    input.type = "VideoCall";
    input.title = key;
    input.source.call = CallSource{.password = password, .tab = tab};
    return input;
}

}  // namespace

TEST_F(PresetsTest, ACallOpenToEveryGuestIsOnlyThisUsersOwnChoice)
{
    InputState bare;
    bare.key = "bare";
    bare.type = "VideoCall";  // no call record: a host without a password
    const struct {
        const char* what;
        Caller opener;
        mode_t mode;  // of the file
        const char* because;  // null: nothing given
    } cases[] = {
        {"this user's window", Caller{}, 0600, nullptr},
        {"this user's own program", Caller{.origin = CallOrigin::Http, .thisUser = true}, 0600, nullptr},
        {"the LAN over TCP", Caller{.origin = CallOrigin::Tcp, .peer = "10.0.0.2"}, 0600, kGivenForElsewhere},
        {"a stored action", Caller{.origin = CallOrigin::Macro}, 0600, kGivenForElsewhere},
        {"a file any account may write, in the window", Caller{}, 0606, kGivenForOthersFile},
    };
    for (const QString& name : {QStringLiteral("calls.kavr"), QStringLiteral("calls.kavrz")}) {
        const QString path = folder + "/" + name;
        store.state.inputs = {callInput("open", ""), callInput("kept", "s3cret"),
                              callInput("out", "", "Connect to Call"), bare};
        presets.save(path);
        for (const auto& c : cases) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
            std::optional<PresetOpened> opened;
            presets.openBeside(path, false, [&](const std::string* error, const PresetOpened& o) {
                ASSERT_EQ(error, nullptr) << *error;
                opened = o;
            }, c.opener);
            QTRY_VERIFY_WITH_TIMEOUT(opened.has_value(), 10000);
            const std::string what = name.toStdString() + ", " + c.what;
            const auto call = [&](int i) { return store.state.inputs.at(std::size_t(i)).source.call.value_or(CallSource{}); };
            EXPECT_EQ(call(1).password, "s3cret") << what;
            EXPECT_EQ(call(2).password, "") << what << ": it calls out";
            for (int i : {0, 3}) {
                if (!c.because) {
                    EXPECT_EQ(call(i).password, "") << what;
                    continue;
                }
                EXPECT_EQ(call(i).password.size(), newCallPassword().size()) << what;
                EXPECT_EQ(call(i).passwordGiven, c.because) << what;
            }
            if (c.because)
                EXPECT_NE(call(0).password, call(3).password) << what << ": each its own";
            EXPECT_EQ(opened->callPasswords, c.because ? 2 : 0) << what;
            EXPECT_EQ(opened->notice().find("2 Video Call inputs without a password were given random ones") !=
                          std::string::npos,
                      c.because != nullptr)
                << what << ": " << opened->notice();
        }
    }
}

}  // namespace kvn
