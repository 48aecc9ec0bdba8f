// The OMT library loader over the stand-in libraries: where it looks, which
// file it takes, the texts it gives when none is usable, and that it never
// tries again; the quality texts.
#include "devices/netvideo/omt_lib.h"

#include "model/folders.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace kvn::omt {
namespace {

// The KVN_NETSIM macros name library files, while the loader takes folders and adds the file name
// itself, so the last part is cut off: "/b/full/libomt.so" gives "/b/full".
std::string folderOf(const char* file) { return QFileInfo(QString::fromUtf8(file)).absolutePath().toStdString(); }

TEST(OmtCandidateFolders, ResourcesThenTheProgramThenTheDevelopmentFolder)
{
    const std::string resources = QFile::encodeName(resourcesFolder()).toStdString();
    const std::string program = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    // An empty KVN_OMT_DIR must count as none: the first round expects three folders, the second
    // the same three with "/opt/omt" last.
    for (const char* development : {"", "/opt/omt"}) {
        setenv("KVN_OMT_DIR", development, 1);
        std::vector<std::string> want{resources + "/omt", resources + "/omt/linux-x64", program};
        if (*development)
            want.emplace_back(development);
        EXPECT_EQ(candidateFolders(), want) << "KVN_OMT_DIR \"" << development << "\"";
    }
    unsetenv("KVN_OMT_DIR");
}

TEST(OmtLoader, TakesTheFirstLibraryThatOpensWhateverItLacks)
{
    const std::string empty = QFile::encodeName(test::freshFolder("omt-empty")).toStdString();
    const std::string notally = folderOf(KVN_NETSIM_OMT_NOTALLY);
    // The order matters: the empty folder is passed over, the library without the tally ends the
    // search, and the complete one behind it must not be taken.
    Loader loader([&] { return std::vector<std::string>{empty, notally, folderOf(KVN_NETSIM_OMT)}; });
    EXPECT_EQ(loader.load(), nullptr);
    const LoadStatus status = loader.status();
    EXPECT_FALSE(status.loaded);
    EXPECT_EQ(status.error, "Incompatible libomt (" + notally + "/libomt.so), missing omt_receive_settally");
    EXPECT_TRUE(loader.tried());
}

TEST(OmtLoader, PassesOverAFileThatIsNoLibrary)
{
    const std::string broken = QFile::encodeName(test::freshFolder("omt-broken")).toStdString();
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before a loader tries to open it.
    std::ofstream(broken + "/libomt.so") << "not a library";
    const std::string full = folderOf(KVN_NETSIM_OMT);
    Loader loader([&] { return std::vector<std::string>{broken, full}; });
    const Lib* lib = loader.load();
    ASSERT_TRUE(lib);
    EXPECT_TRUE(lib->receive_getvideostatistics && lib->send_connections) << "the optional entry points are bound";
    const LoadStatus status = loader.status();
    EXPECT_EQ(std::tuple(status.loaded, status.path, status.error), std::tuple(true, full + "/libomt.so", std::string()));

    Loader onlyBroken([&] { return std::vector<std::string>{broken}; });
    EXPECT_EQ(onlyBroken.load(), nullptr);
    const std::string error = onlyBroken.status().error;
    // rfind from position 0 matches only at the very start, so this compares the prefix and leaves
    // the system's own reason after the bracket open.
    EXPECT_EQ(error.rfind(broken + "/libomt.so: LoadLibrary failed (", 0), 0u) << error;
}

TEST(OmtLoader, NothingFoundIsSaidOnceAndNeverTriedAgain)
{
    int searches = 0;
    const std::string empty = QFile::encodeName(test::freshFolder("omt-none")).toStdString();
    Loader loader([&] {
        // Counts the calls of the folder callback: the second load() must answer from the
        // remembered failure without asking for folders again.
        ++searches;
        return std::vector<std::string>{empty};
    });
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_EQ(loader.status().error, "OMT library (libomt.so) not found");
    EXPECT_EQ(searches, 1);
}

TEST(OmtQuality, OnlyTheThreeNamesInTheirOwnCase)
{
    // The match is exact and whole: "low" and "Highest" come out as 0, the same value as "Default"
    // and an empty text.
    for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{
             {"Low", 1}, {"Medium", 50}, {"High", 100}, {"Default", 0}, {"low", 0}, {"", 0}, {"Highest", 0}})
        EXPECT_EQ(qualityValue(text), value) << text;
}

}  // namespace
}  // namespace kvn::omt
