// The NDI runtime loader over the stand-in runtimes: where it looks, which
// file it takes, the texts it gives when none is usable, and that it never
// tries again.
#include "devices/netvideo/ndi_lib.h"

#include "model/folders.h"
#include "support/test_env.h"

#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace kvn::ndi {
namespace {

// Sets (or with nullopt unsets) a variable for the test's duration.
class ScopedVariable {
public:
    // The old value is copied into old_ before the change, because setenv may overwrite the
    // storage that getenv points at. An unset variable leaves old_ empty, which is not the same as
    // a variable set to "".
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Borrowed, not copied: the name has to outlive the object, as the string literals passed here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(NdiCandidatePaths, ProgramFoldersThenSetVariablesThenTheSystemFolders)
{
    const std::string resources = QFile::encodeName(resourcesFolder()).toStdString();
    const std::vector<std::string> program{resources + "/ndi/libndi.so.6", resources + "/ndi/linux-x64/libndi.so.6"};
    const std::vector<std::string> system{"/usr/local/lib/libndi.so.6", "/usr/lib/x86_64-linux-gnu/libndi.so.6"};
    struct Case {
        std::optional<std::string> v6;
        std::optional<std::string> v5;
        std::vector<std::string> between;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {"", "", {}},  // empty values are ignored
        {"/opt/six", std::nullopt, {"/opt/six/libndi.so.6"}},
        {"", "/opt/five", {"/opt/five/libndi.so.6"}},
        {"/opt/six", "/opt/five", {"/opt/six/libndi.so.6", "/opt/five/libndi.so.6"}},
    };
    for (const Case& c : cases) {
        // Both guards live for one round of the loop, so the next row starts from the environment
        // the test was run in.
        ScopedVariable v6("NDI_RUNTIME_DIR_V6", c.v6);
        ScopedVariable v5("NDI_RUNTIME_DIR_V5", c.v5);
        // For V6 "/opt/six" with V5 unset this gives five paths: the two program ones,
        // /opt/six/libndi.so.6, then the two system ones.
        std::vector<std::string> expected = program;
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        expected.insert(expected.end(), system.begin(), system.end());
        EXPECT_EQ(candidatePaths(), expected) << "V6 " << c.v6.value_or("(unset)") << ", V5 " << c.v5.value_or("(unset)");
    }
}

// Writes a file that exists under the runtime's name but holds plain text, so that opening it as a
// library fails. The text reaches the disk when the QFile closes on return, before the path is
// used.
std::string notARuntime()
{
    const QString folder = test::freshFolder("broken");
    QFile file(folder + "/libndi.so.6");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    return QFile::encodeName(file.fileName()).toStdString();
}

TEST(NdiLoader, TakesTheFirstRuntimeThatOpensAndSaysWhyNoneServes)
{
    const std::string broken = notARuntime();
    const std::string absent = QFile::encodeName(test::homeFolder()).toStdString() + "/nowhere/libndi.so.6";
    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        bool loaded;
        std::string error;  // its start
    };
    // The last two rows differ in kind: a file that does not open is passed over for the next one,
    // while a runtime that opens but lacks an entry point ends the search, even with a complete
    // one after it.
    const Case cases[] = {
        {"no file", {absent}, false, "NDI Runtime not found. Install NDI Tools / NDI Runtime from https://"},
        {"a file that is no library", {absent, broken}, false, broken + ": LoadLibrary failed ("},
        {"a library after one that fails", {broken, KVN_NETSIM_NDI}, true, ""},
        {"an incomplete runtime first", {absent, KVN_NETSIM_NDI_NOTALLY, KVN_NETSIM_NDI}, false,
         std::string("Incompatible NDI runtime (") + KVN_NETSIM_NDI_NOTALLY + "), missing NDIlib_recv_set_tally"},
    };
    for (const Case& c : cases) {
        Loader loader([&] { return c.candidates; });
        const Lib* lib = loader.load();
        const LoadStatus status = loader.status();
        EXPECT_EQ(lib != nullptr, c.loaded) << c.what;
        EXPECT_EQ(status.loaded, c.loaded) << c.what;
        // Compared as a prefix, since more text may follow. An empty prefix would match whatever
        // the loader says, so a successful row needs the exact check below.
        EXPECT_EQ(status.error.substr(0, c.error.size()), c.error) << c.what << ": " << status.error;
        if (c.error.empty()) {
            EXPECT_EQ(status.error, "") << c.what;
        }
        if (c.loaded) {
            EXPECT_EQ(status.path, KVN_NETSIM_NDI);
            EXPECT_FALSE(status.version.empty());
            EXPECT_NE(lib->recv_set_tally, nullptr);
            EXPECT_NE(lib->version, nullptr);
        }
    }
}

TEST(NdiLoader, ReportsARuntimeThatCannotInitialise)
{
    // Set before load() and declared before the loader, so it is in force for the loader's whole
    // life.
    ScopedVariable fail("KVN_NETSIM_FAIL", "initialize");
    Loader loader([] { return std::vector<std::string>{KVN_NETSIM_NDI}; });
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_EQ(loader.status().error, "NDIlib_initialize failed (CPU not supported?)");
}

TEST(NdiLoader, AFailedLoadIsNotTriedAgain)
{
    const QString folder = test::freshFolder("later");
    const std::string path = QFile::encodeName(folder).toStdString() + "/libndi.so.6";
    int asked = 0;
    Loader loader([&] {
        ++asked;
        return std::vector<std::string>{path};
    });
    EXPECT_FALSE(loader.tried());
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_TRUE(loader.tried()) << "a caller that must not wait can see the attempt is over";
    const std::string error = loader.status().error;
    // The file now exists at the very path the loader asked for, so a second search would find it.
    // Getting nullptr again shows that the first result is kept.
    ASSERT_TRUE(QFile::copy(KVN_NETSIM_NDI, QFile::decodeName(path.c_str())));  // installed while running
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_EQ(loader.status().error, error);
    EXPECT_EQ(asked, 1) << "the candidates are computed once";
}

}  // namespace
}  // namespace kvn::ndi
